// The installation medium as setup is given it: a DOS directory of the machine (D:\ or
// C:\MEDIA), a host directory inside one of its drives, or a host directory that no
// drive holds, which is then mapped for this run as a CD-ROM drive of its own.
#pragma once

#include <string>

namespace setupapp {

// The DOS directory of the medium for the argument `given` ("" for none: then the
// directory of the program file `exe`, when it is inside a drive or holds a script).
// A host directory outside every drive is mapped as the first free drive letter from
// D: for this run, and the medium is that drive's root. Returns "" with the reason
// (in Japanese and English, one line each) in `complaint` when there is no medium.
std::string FindMedium(const std::string& given, const std::string& exe, std::string& complaint);

}  // namespace setupapp

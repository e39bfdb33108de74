// The names stored in an archive, read from the raw header as the archiver wrote them
// (liblhasa's own reading turns the second byte 0x5C of a CP932 character into a path
// separator and lower-cases names), decoded to UTF-8 and checked before anything is
// written under them.
#pragma once

#include <lhasa.h>

#include <string>

namespace lha {

struct StoredName {
  enum Kind {
    kFile,         // a file to extract under name
    kDirectory,    // a stored directory: dropped
    kOutside,      // "..", an absolute or drive-qualified name: refused
    kLink,         // a symbolic link: refused, never created
    kSpecial,      // a device, pipe or socket: refused, never created
    kEmpty,        // a file entry without a name: refused
  };
  Kind kind = kFile;
  std::string path;     // the whole stored path, for messages (UTF-8)
  std::string name;     // the last component: the file's name (UTF-8)
  bool mended = false;  // bytes that were not valid in the name's code page became "_"
};

StoredName ReadStoredName(const LHAFileHeader& header);

}  // namespace lha

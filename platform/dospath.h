// Small routines on DOS path texts (C:\WORK\DOCS) that need no disk, and the current
// directory the platform keeps for each drive.
#pragma once

#include <string>

namespace dospath {

// The path with "\" appended unless it already ends with one ("" gives "\").
std::string WithBackslash(std::string path);

// One level up, with a trailing "\": C:\A\B (or C:\A\B\) gives C:\A\, C:\A gives C:\.
// The root has no parent: it gives itself.
std::string ParentDirectory(std::string path);

// The current directory of a drive (an upper-case letter), as the platform keeps it for
// the program: the last one set for that drive; the root ("C:\") until then.
std::string CurrentDirectory(char drive);
void SetCurrentDirectory(char drive, const std::string& path);
// Forgets every drive's current directory (a new run of the program, tests).
void ResetCurrentDirectories();

}  // namespace dospath

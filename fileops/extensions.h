// The shell's two extension lists, read once at start from WIN.INI, and the lookups
// that decide how a file is opened and which list icon it gets.
//
// AssociatedExtensions: "." and one 4-character cell per key of [Extensions], the key
//   cut or padded with blanks to three characters, then "." (".txt.doc.bmp.c  .").
// ProgramExtensions: five cells "." + three characters of [windows] Programs, trailing
//   blanks of each cell removed (".com.exe.bat.pif."); ".com.exe.bat.pif" without the key.
//
// Every cell starts with "." and an extension looked up starts with "." and holds no
// other ".", so a match always begins at the "." of a cell. Texts are UTF-8; widths are
// counted in CP932 bytes.
#pragma once

#include <string>
#include <string_view>

namespace fileops {

// Process-wide; built at start-up and not changed afterwards (tests may set them).
extern std::string AssociatedExtensions;
extern std::string ProgramExtensions;

// Builds AssociatedExtensions from the key names of WIN.INI [Extensions]; the list stays
// empty when the section is missing.
void LoadAssociatedExtensions();

// Builds ProgramExtensions from WIN.INI [windows] Programs.
void LoadProgramExtensions();

// The extension text of a file name: from its first "." at most four characters (the
// dot and up to three more, never half a double-byte character); a name without "."
// is returned whole. Not upper-cased.
std::string ExtensionText(std::string_view name);

// The lookups of opening a file: ext ("." + up to three characters) upper-cased and
// padded with blanks to four characters, searched once in the upper-cased list.
bool IsAssociatedExtension(std::string_view ext);
bool IsProgramExtension(std::string_view ext);

// The program test of the file list's icon: the text as it is (no padding) occurs
// anywhere in ProgramExtensions, without regard to letter case, so ".EX" counts as
// a program extension. An empty text never occurs.
bool OccursInProgramExtensions(std::string_view text);

}  // namespace fileops

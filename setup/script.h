// The installer's state and the small routines over its script file SETUP.INI and the
// disks: reading a script value, the existence tests, counts, the comma split, and the
// program's end.
//
// Every message box of the installer is titled "セットアップ"; only the box that reports
// an unexpected copy error carries the run time's own title ("SETUP", the program's
// name), as a box without an explicit title does.
#pragma once

#include <string>

namespace setupapp {

class frmSetup;
class frmProgress;

inline constexpr const char* kTitle = "セットアップ";
inline constexpr const char* kRunTimeTitle = "SETUP";
inline constexpr const char* kReadFailure = "初期化ファイルの読み込みに失敗しました。セットアップを中止します。";
inline constexpr const char* kScriptName = "SETUP.INI";

// Exit codes: the installation finished, or the program ended before that (the user
// stopped it or it could not go on).
enum : int { kExitDone = 0, kExitStopped = 1 };

// Set once at start; the destination is replaced by the one the user confirms.
struct State {
  std::string sourceDir;   // DOS directory of the installation medium, no trailing "\"
  std::string scriptPath;  // sourceDir + "\SETUP.INI"
  std::string windowsDir;  // no trailing "\"
  std::string systemDir;
  std::string appName;     // [SETUP] AppName
  std::string destDir;     // [SETUP] DefPath, then the confirmed destination
  bool ended = false;      // the program is ending: every routine returns at once
  int exitCode = kExitDone;
  frmSetup* background = nullptr;  // the background window while it is shown
  frmProgress* progress = nullptr; // the progress window while the script runs
};
State& Global();

// Fresh state (start, tests).
void ResetState();

// Ends the program: nothing more is done; the windows close and the exit code is kept.
void EndSetup(int exitCode = kExitStopped);
bool Ended();

// [section] key of the script (default "*", a 300-character buffer read with the size
// 256), trimmed of blanks. 0 with the value when found; 1 with an empty value when the
// key is missing (or holds "*").
int ReadScriptValue(const std::string& section, const std::string& key, std::string& value);

// Shows the read-failure message and ends the program.
void ReadFailure();

// 0 when the file exists (the existence test of OpenFile), 1 otherwise.
int InstallFileExists(const std::string& path);

// 0 when the path is a directory (attribute bit 16), 1 when it is not or does not exist
// (error 53, or 76 when a level above it is missing too). Any other error shows
// "エラーが発生しました - " and the number, and ends the program (the result is then 1).
int InstallDirExists(const std::string& path);

// What the destination dialog learns of a typed path, without ending anything: 0 for a
// directory, 53 for one that is missing (at any depth), 75 for a file of that name, or
// the error that makes it no place for a directory (52 a text that is no DOS path or has
// no drive, 68 a drive that is not there, ...).
int DestinationState(const std::string& path);

// Creates a directory with every missing level above it; a failure shows the
// platform's text for it and ends the program. Returns 0 or the error number.
int MakeInstallDir(const std::string& path);

// The leading decimal number of a count ("12 files" -> 12; no digits -> 0).
int ScriptCount(const std::string& text);

// Splits at the first comma; without a comma all of it is the first part.
void SplitAtComma(const std::string& value, std::string& first, std::string& second);

// True when a name of the script stays inside the directory it is relative to: no
// drive, not absolute, no ".." (or other all-dots) component.
bool StaysInside(const std::string& name);

// dir + "\" + name, without doubling the backslash of a root ("C:\").
std::string JoinPath(const std::string& dir, const std::string& name);

// Text trimmed of blanks at both ends.
std::string TrimBlanks(const std::string& text);

}  // namespace setupapp

// The shell: which program opens a file (WIN.INI [Extensions] and [windows] Programs),
// opening documents with the desktop's opener, and starting programs.
//
// Processes are spawned with an argument vector, never through a command shell, and
// detached from the program: a name with blanks, quotes, ";" or "$(...)" reaches the
// program as one argument and runs nothing else.
#pragma once

#include <string>
#include <vector>

namespace shell {

// Result codes of the shell services, as the platform gives them.
enum : int {
  SE_ERR_OOM = 0,           // nothing could be started
  SE_ERR_FNF = 2,           // file not found
  SE_ERR_PNF = 3,           // path not found
  SE_ERR_ACCESSDENIED = 5,
  SE_ERR_NOMEM = 8,         // not enough memory to start the program
  SE_ERR_BADFORMAT = 11,    // the program is not one that can run
  SE_ERR_NOASSOC = 31,      // no program is associated with the file
  SE_SUCCESS = 33,          // any value above 32 is success
};

// FindExecutable: the program that opens the file. For a document whose extension
// has an entry in [Extensions] the answer is that entry's program ("notepad.exe");
// for a program (an extension of [windows] Programs) the answer is the file's own
// path. Returns > 32 on success, SE_ERR_FNF when the file does not exist,
// SE_ERR_NOASSOC otherwise. directory is used when file is a bare name.
int FindExecutable(const std::string& file, const std::string& directory, std::string& result);

// ShellExecute with the verb "open": a program is started, a document with an
// association is opened with the desktop's opener (xdg-open, or the command named by
// the environment variable FOLVANE_OPENER) given the host path as its one argument.
// A start that fails answers with the code of its cause (StartFailureCode): callers
// take 0 and 8 for a lack of memory, so no other failure answers with them.
int ShellExecute(const std::string& verb, const std::string& file, const std::string& parameters,
                 const std::string& directory, int showCommand);

// The program-start service: runs the host file of a DOS path when it is an
// executable file, with the given arguments, in the given DOS working directory
// (the program's own directory when empty). Returns 0 or a run-time error number
// (53 file not found, 76 path not found, 5 when the file cannot be run).
int StartProgram(const std::string& dosPath, const std::vector<std::string>& args = {},
                 const std::string& workingDirectory = "");

// The answer of ShellExecute for a start that failed with the errno value e: 2 the
// program is not there, 3 its path is not, 5 it may not be run, 11 it is no program
// that can run here, 8 not enough memory, 0 the system is out of other resources
// (no process could be made).
int StartFailureCode(int e);

// Spawns a host program detached, argv[0] being the program (searched in PATH when it
// has no "/"). Returns 0, or the errno of the failed start.
int SpawnDetached(const std::vector<std::string>& argv, const std::string& hostWorkingDirectory = "");

}  // namespace shell

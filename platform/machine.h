// The machine: one host directory that plays the PC, with its drive table, its
// Windows and system directories and the program directory.
//
// <machine>/MACHINE.INI                  drive table and directories
// <machine>/drive_c/WINDOWS/WIN.INI      the shell's profile
// <machine>/drive_c/WINDOWS/SYSTEM/      the system directory (LHA.DLL)
// <machine>/drive_c/FOLVANE/             the program directory
#pragma once

#include <string>
#include <vector>

namespace machine {

// Drive types, as GetDriveType reports them (a CD-ROM is reported as remote).
enum : int { DRIVE_NONE = 0, DRIVE_REMOVABLE = 2, DRIVE_FIXED = 3, DRIVE_REMOTE = 4 };

struct Drive {
  char letter = 'C';           // upper case
  std::string host;            // host directory (absolute)
  int type = DRIVE_FIXED;      // DRIVE_* as reported
  bool cdrom = false;          // a CD-ROM (reported as remote)
  std::string label;           // volume label, may be empty
  std::string remoteName;      // \\SERVER\SHARE for a remote drive, may be empty
};

struct Machine {
  std::string dir;                       // host directory of the machine
  std::vector<Drive> drives;             // in drive-letter order
  std::string windowsDir = "C:\\WINDOWS";
  std::string systemDir = "C:\\WINDOWS\\SYSTEM";
  std::string programDir = "C:\\FOLVANE";  // configured program directory (no trailing "\")
  // Whether host names that are not 8.3 names are shown as long names and kept by
  // copies ([Machine] HostNames=, 1 when missing; 0 gives the plain 8.3 behaviour).
  bool hostNames = true;
};

// The machine directory named by FOLVANE_MACHINE, else $XDG_DATA_HOME/folvane,
// else ~/.local/share/folvane.
std::string DefaultMachineDir();

// The machine a program file lies in: the nearest directory above it holding a
// MACHINE.INI one of whose drives contains the program file ("" when there is none).
// A copy that setup installed into a machine, or a setup on a medium inside one, so
// runs in that machine.
std::string MachineOfProgram(const std::string& executableHostPath);

// The machine directory of a program: FOLVANE_MACHINE when it is set, else the machine
// its program file lies in, else the default one (DefaultMachineDir).
std::string MachineDirFor(const std::string& executableHostPath);

// Where the files of a new machine come from, both laid out like a machine directory
// (drive_c/WINDOWS/...): the files of every machine (help file, templates, WIN.INI) and
// the machine code the build makes (LHA.DLL in the system directory); `code` may be
// empty or name a folder that is not there.
struct MachineSources {
  std::string files;
  std::string code;
};

// The sources for a program file: resources/machine beside it; else,
// for a program installed in <prefix>/bin, <prefix>/share/folvane/resources/machine and
// <prefix>/lib/folvane/machine; else builtIn/machine and the build's machine code (a
// build tree; builtIn is the source tree's resources folder).
MachineSources FindMachineSources(const std::string& executableHostPath, const std::string& builtIn);

// Opens a machine directory. One without MACHINE.INI is a new machine: its default
// drive table is written. Then the drive table is read (a table that cannot be read is
// reported with its path and nothing is made) and what the machine lacks is made from
// the sources, as a new machine gets it: a missing directory of drive C, of the Windows
// or system directory, of the program directory, with the files the sources hold for
// it; files the user removed from a directory that is there stay removed.
// Returns false and a reason on failure; the machine in use is then the one before.
bool OpenMachine(const std::string& dir, const MachineSources& sources, std::string* error = nullptr);
// The same with the sources of a build tree: resourceDir/machine and the build's code.
bool OpenMachine(const std::string& dir, const std::string& resourceDir, std::string* error = nullptr);

// MACHINE.INI, the drive table of a machine directory (CP932, CR LF):
//   [Machine]    Windows=C:\WINDOWS  System=C:\WINDOWS\SYSTEM  Program=C:\FOLVANE  HostNames=1
//   [Drive C]    Path=drive_c  Type=fixed  Label=FOLVANE
//   [Drive H]    Path=~        Type=fixed  Label=HOME
// one [Drive X] section per mapped letter; Path= is relative to the machine directory,
// absolute, or "~" (also "~/dir") for the home directory; Type= is removable, fixed,
// remote or cdrom (fixed when missing); Label= the volume label; Remote= the network
// name (\\SERVER\SHARE) of a remote drive.
// ReadMachine reads it into m (false and a reason when it is missing or maps no drive);
// SaveMachine writes m's table to m.dir/MACHINE.INI as every profile file is written
// (atomically, flushed to disk, the old file kept whole on failure).
bool ReadMachine(const std::string& dir, Machine& m, std::string* error = nullptr);
bool SaveMachine(const Machine& m, std::string* error = nullptr);


// The machine in use by this process (set by OpenMachine).
const Machine& Current();
// Replaces the machine in use (tests).
void SetCurrent(const Machine& m);

// Maps a host directory for the rest of this run, as a CD-ROM drive under the first
// free letter from D: (MACHINE.INI is not changed). Returns the letter, or 0 when no
// letter is free.
char MapForThisRun(const std::string& hostDir);

// The drive for a letter (either case), or nullptr when it is not mapped.
const Drive* FindDrive(char letter);

// GetWindowsDirectory / GetSystemDirectory: DOS paths without trailing "\".
std::string GetWindowsDirectory();
std::string GetSystemDirectory();

// The program directory (DOS path, no trailing "\"): the DOS path of the executable's
// directory when that lies inside a mapped drive of the machine directory, otherwise
// the machine's configured program directory.
std::string ProgramDirectory(const std::string& executableHostPath);

// Makes a write beyond the process's file-size limit (ulimit -f) fail with its error
// instead of ending the program, so that the old file stays intact and the failure is
// reported. Every program of the project calls it first thing in main.
void IgnoreFileSizeSignal();

// The previous-instance indication: takes a lock held for the life of the process,
// one per machine directory. Returns true when another running process holds it.
bool AnotherInstanceRunning(const std::string& machineDir);

}  // namespace machine

// The Program Manager service: the shell service that keeps program groups and their
// items, speaks Program Manager's commands and answers its requests.
//
// Using it. A client opens a Conversation (it takes the store's lock, waiting at most
// the given time), sends commands with Execute and asks for data with Request, and
// closes it. The conversation endpoint of the windowing layer (ui/ddelink.h) does this
// for the windows; the installer and the Program Manager window talk to the endpoint,
// not to this file.
//
//   Execute("[CreateGroup(Tools,TOOLS.GRP)]")   create a group (or make the existing
//                                                group of that title active); it
//                                                becomes the active group
//   Execute("[ShowGroup(Tools,1)]")             make a group active (show commands
//                                                1, 2, 3, 5 activate; 4, 6, 7, 8 only show)
//   Execute("[AddItem(C:\APPS\MEMO.EXE,Memo)]") add an item to the active group
//   Request("PROGMAN")    every group title, each followed by CR LF
//   Request("Tools")      a header line "title",group file,item count, then one line
//                         "name","command",directory,icon,x,y,icon index,hot key,minimise
//                         per item, each ended by CR LF; a quote inside a quoted field
//                         is doubled. A title in double quotes ("\"PROGMAN\"") names a
//                         group whatever its text (RequestItem).
//
// One execute string may hold several commands ("[ShowGroup(A,1)][AddItem(x,y)]"); they
// run in order. The string is checked whole before anything is done: when a command
// cannot be parsed, is unknown, or names a group that does not exist, the string is
// refused and the store is left as it was. The active group belongs to the
// conversation; a new conversation has none.
//
// Arguments are taken as they are sent (no quotes needed): a title or name may hold
// commas, parentheses, quotes and Japanese text. An argument may also be enclosed in
// double quotes ("a,b"; "" inside stands for one quote): clients quote every argument
// that could otherwise end it or the command (CommandArgument), so that an outside text
// such as a long name is always one argument. Where unquoted commas leave
// the split open, each command resolves it by what its arguments are (see ParseCommands).
// Titles, names and command lines must be text of the platform's code page without
// control characters, and a title or command line must not be empty.
//
// The store lives in the machine's Windows directory: PROGMAN.INI, whose section
// [Groups] lists the group files in order (Group1=TOOLS.GRP ...), and one group file per
// group (format in progman.cpp). Every file is replaced atomically, under a lock on the
// store (.progman.lock in the Windows directory), so that this program, the installer
// and any other copy never interleave their changes. What cannot be read of a damaged
// store (a missing or garbled group file, a second group of the same title) is skipped.
//
// After every change each group is mirrored into the desktop's application menu:
//   $XDG_DATA_HOME/applications/folvane-<slug>/item<n>.desktop    one entry per item
//   $XDG_DATA_HOME/desktop-directories/folvane-<slug>.directory   the submenu's title
//   $XDG_CONFIG_HOME/menus/applications-merged/folvane-<slug>.menu
// where <slug> is made from the group's title (MirrorSlug). The mirror is written from
// the store and never read back.
#pragma once

#include <string>
#include <vector>

namespace progman {

// Results of the service's operations.
enum Status : int {
  kDone = 0,
  kRefused,      // the command or request was not accepted; nothing changed
  kFailed,       // the store could not be written; nothing changed
  kBusy,         // the store's lock was not had within the time allowed
  kUnavailable,  // the store cannot be reached (no Windows directory)
};

struct Item {
  std::string name;
  std::string command;    // the command line, a DOS path and possibly arguments
  std::string directory;  // working directory, empty for the program's own
  std::string iconPath;   // empty: the program's own
  int iconIndex = 0;
  int x = 0, y = 0;       // position in the group window
  int hotKey = 0;
  int minimise = 0;       // 1: run minimised
};

struct Group {
  std::string title;
  std::string file;  // the group file, a name in the Windows directory (as PROGMAN.INI holds it)
  std::vector<Item> items;
};

// The store as it is now, in the order of PROGMAN.INI; unreadable parts skipped. Reads
// without the lock (for tests and tools; clients use a Conversation).
std::vector<Group> ReadStore();

// One parsed command.
struct Command {
  std::string name;               // as sent ("CreateGroup")
  std::vector<std::string> args;  // resolved arguments, blanks trimmed except inside quotes
};

// Parses an execute string into its commands. False when any part of it is not a
// command "[Name(arguments)]" or a command's arguments cannot be resolved.
//
// Resolution of unquoted commas: CreateGroup(title,file): when more than one comma
// separates the arguments, the file is the last part that ends in ".GRP" and whose name
// ends the title (the way the new-directory dialog forms it), else the part after the
// last comma. ShowGroup(title,n): n is the part after the last comma. AddItem(command,
// name): the command line runs to the first comma and the name is the rest, unless
// the command or the name is quoted; then the arguments are Program Manager's own
// (command, name, icon path, icon index, x, y, directory, hot key, minimise).
bool ParseCommands(const std::string& text, std::vector<Command>& out);

// An argument as a client puts it into a command: enclosed in double quotes, with each
// quote inside doubled, when it holds a character that could end the argument or the
// command ( "(", ")", "[", "]", ",", '"' ) or a blank at either end; otherwise the
// text as it is. The service reads the quoted form back as exactly the text given.
std::string CommandArgument(const std::string& text);

// The request item that asks for the items of the group with this title: the title
// itself, or the title enclosed in double quotes (inner quotes doubled) when it reads
// as something else: "PROGMAN" in any letter case (the group list), "No Item" (the
// endpoint's text for none) or a text that starts with a double quote.
std::string RequestItem(const std::string& title);

// The words of a command line as an item is started: the program first, then its
// arguments. Words are separated by blanks; a part enclosed in double quotes is kept
// whole, blanks included, without its quotes ("C:\A B\X.EXE" "b c" d gives three words).
std::vector<std::string> CommandWords(const std::string& commandLine);

// The name used for a group's files in the desktop mirror: "folvane-" + a hash of the
// machine directory + "-" + the ASCII letters and digits of the title (lower case, at
// most 24) + "-" + a hash of the title. The same title of the same machine gives the
// same slug, two machines never share one; no character of the title reaches a path.
std::string MirrorSlug(const std::string& title);

// The desktop's per-user directories: $XDG_DATA_HOME and $XDG_CONFIG_HOME when set to
// absolute paths, else ~/.local/share and ~/.config.
std::string DataHome();
std::string ConfigHome();

// Writes the desktop mirror of the given groups (done by every change of the store)
// and removes the mirror of this machine's groups that are no longer given. Each entry
// starts its item the way the Program Manager window does (CommandWords, the program's
// directory or the Windows directory as working directory) with FOLVANE_MACHINE set to
// the machine. Returns false when a file could not be written.
bool WriteMirror(const std::vector<Group>& groups);

// A conversation with the service. Not copyable; closing (or destroying) it releases
// the store's lock. Conversations of one process share the lock.
class Conversation {
 public:
  Conversation() = default;
  ~Conversation() { Close(); }
  Conversation(const Conversation&) = delete;
  Conversation& operator=(const Conversation&) = delete;

  // Takes the store's lock, waiting at most timeoutMs (negative: without limit).
  // kDone, kBusy when another program held it all the time, kUnavailable.
  Status Open(int timeoutMs);
  void Close();
  bool IsOpen() const { return lockFd_ >= 0; }

  // Runs an execute string: kDone, kRefused (nothing changed), kFailed (a file of the
  // store could not be written; what had been written stays consistent).
  Status Execute(const std::string& commands);

  // The data of an item: "PROGMAN" (any case) or a group title. kRefused for a group
  // that does not exist or an empty item; answer is left as it was then.
  Status Request(const std::string& item, std::string& answer);

  // The active group's title ("" for none).
  const std::string& ActiveGroup() const { return active_; }

 private:
  int lockFd_ = -1;
  std::string lockPath_;
  std::string active_;
};

}  // namespace progman

// The parts of the Program Manager service shared by its files (progman_store,
// progman_commands, progman_conversation, progman_desktop); not for clients, which
// use progman.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/cp932.h"
#include "platform/progman.h"

namespace progman::internal {

inline constexpr const char* kIni = "PROGMAN.INI";
inline constexpr const char* kLockName = ".progman.lock";

// ---- text ----

std::string Trim(std::string_view s);  // without outer blanks and tabs
bool EndsWithNoCase(std::string_view s, std::string_view suffix);
// Text the store can hold: representable in CP932, no control characters.
bool ValidText(std::string_view s);
// A decimal integer (optional sign); an empty text gives def.
bool ParseInt(std::string_view text, int def, int& out);
bool ValidUtf8(std::string_view s);

// ---- files ----

std::string DirOf(const std::string& path);
// Replaces (or creates) a host file atomically (see progman_store.cpp).
bool ReplaceHostFile(const std::string& path, std::string_view bytes, bool durable = true);
bool MakeDirs(const std::string& path);
// Whether a host file (its symbolic links followed) lies directly in the Windows
// directory: the only place the service writes files of the store.
bool InWindowsDirectory(const std::string& host, const std::string& winHost);
// The host directory of the machine's Windows directory, "" when there is none.
std::string WindowsHost();

// ---- group files ----

// The CP932 line of an item (with its CR LF).
std::string ItemLine(const Item& it);
std::string NewGroupFile(const std::string& title);
// Reads a group file's bytes; false when it is not a group file or has no readable title.
bool ParseGroup(std::string_view bytes, Group& g);

// ---- the store ----

struct StoredGroup {
  Group g;
  std::string host;   // host path of the group file
  std::string bytes;  // its bytes as read
};

struct Store {
  std::string winHost;
  std::vector<StoredGroup> groups;
  std::vector<std::string> listedFiles;  // every file PROGMAN.INI names, readable or not
  long maxKey = 0;
};

// The group of a title (letter case does not matter), or nullptr.
template <typename G>
G* FindGroup(std::vector<G>& groups, const std::string& title) {
  for (G& g : groups)
    if (cp932::EqualNoCaseUtf8(g.g.title, title)) return &g;
  return nullptr;
}

// The DOS path of a file PROGMAN.INI names (a bare name is in the Windows directory).
std::string DosFileOf(const std::string& file);
Store LoadStore();
// The group file name for a new group ("" when none is free).
std::string ChooseFile(const std::string& wanted, const Store& st);
std::vector<Group> GroupsOf(const Store& st);

// ---- commands ----

// The text in double quotes, each quote inside doubled.
std::string Enclose(std::string_view s);
// The inverse: true and the text when s is one such quoted text.
bool Unenclose(std::string_view s, std::string& text);

// The program file of a command line (its first word) and the rest.
void SplitCommandLine(const std::string& command, std::string& program, std::string& rest);
// The last part of a DOS path.
std::string FilePart(const std::string& path);
// Checks one command against the store (the conversation's active group as given) and,
// when commit is set, carries it out. Without commit only st and active change in memory.
Status Run(const Command& c, Store& st, std::string& active, bool commit, bool& changed);

}  // namespace progman::internal

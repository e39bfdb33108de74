// The 8.3 names of one directory's host names, and the rules of 8.3 names (internal to
// the DOS file services, platform/dosfs.h). Pure: host names in, 8.3 names out; no disk.
//
// Every host name gets an 8.3 name: its own name upper-cased when it already is a valid
// 8.3 name (of two names that differ only in letter case, the one that sorts first by
// bytes keeps it), otherwise an alias made of up to four characters of the name, "~"
// and base-36 digits of a hash of the host name, with up to three characters of its
// extension. The alias depends on the host name alone, so it stays the same whatever
// else the directory holds; only when two names want the same 8.3 name does the later
// one (by host name) probe for the next free one. When every alias of a stem and
// extension is taken, the stem gives up a character to make room for another digit,
// down to no stem at all: every name gets an alias, however many share a stem.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace dosfs::detail {

// Whether DOS refuses the byte in a file name (the characters " * + , / : ; < = > ? [ \ ]
// | blank, control characters and DEL).
bool IsForbidden(unsigned char c);
bool IsAscii(std::string_view s);
bool IsValidUtf8(std::string_view s);
// Width in bytes of the CP932 character at s[i] (0 when it is not a valid character).
size_t Cp932CharWidth(std::string_view s, size_t i);
// The 8.3 test on CP932 bytes.
bool Valid83Cp(std::string_view s);

// A host name as UTF-8 text: as it is when it is UTF-8, read as CP932 when it is valid
// CP932, else with every invalid sequence shown as U+FFFD.
std::string HostText(const std::string& host);

// One host name with its 8.3 name.
struct Item {
  std::string host;    // host name
  std::string name;    // 8.3 name in UTF-8, upper case
  uint64_t probe = 0;  // for an alias: how many taken aliases it passed over
  bool alias = false;
};

// The 8.3 names of one directory's host names.
struct AliasTable {
  std::map<std::string, Item> byKey;                       // 8.3 name in CP932, upper case -> entry
  std::unordered_map<std::string, std::string> keyOfHost;  // host name -> its key
  std::unordered_set<std::string> contested;               // own names that another host name wanted too
  std::unordered_set<std::string> probed;                  // host names whose alias is not their first
};

// The table of a directory's host names (distinct names, in any order).
AliasTable MakeTable(std::vector<std::string> names);

// The changes of one name, applied to a table so that it stays what MakeTable would make
// of the directory's names. Each returns false, leaving the table half changed, when the
// change could give other host names other 8.3 names: the table must then be made anew.
// A host name arrives (nothing happens when the table has it already).
[[nodiscard]] bool Insert(AliasTable& t, std::string host);
// A host name leaves (nothing happens when the table does not have it).
[[nodiscard]] bool Remove(AliasTable& t, const std::string& host);

// Whether the table holds exactly these (distinct) host names.
bool SameNames(const AliasTable& t, const std::vector<std::string>& names);

}  // namespace dosfs::detail

// Resolution of DOS paths to host paths through the 8.3 views (internal to the DOS file
// services, platform/dosfs.h).
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/dosfs.h"
#include "platform/machine.h"

namespace dosfs::detail {

// A resolved DOS path.
struct Resolved {
  DosPath path;
  const machine::Drive* drive = nullptr;
  std::string dir;    // host directory that holds the last component (the drive root for the root)
  std::string name;   // host name of the last component (empty for the root)
  std::string host;   // full host path
  bool exists = false;
  struct stat st{};
  std::vector<std::string> names;  // 8.3 names of the components (as given where missing)
  std::vector<std::string> hosts;  // host names of the components (as given where missing)
};

inline bool IsRoot(const Resolved& r) { return r.path.parts.empty(); }
inline bool IsDir(const Resolved& r) { return r.exists && S_ISDIR(r.st.st_mode); }

// The shown name of an entry (dosfs::ShownName) from its host name and its 8.3 name.
std::string ShownOf(const std::string& host, const std::string& name);

// Where a copy or move of the existing entry s to the path t puts it so that it keeps its
// host name: when the machine's switch is on, the target keeps the source's 8.3 name
// (the last component of t is s's 8.3 name, letter case aside) but would get another
// host name, and no other entry of the target's directory has the source's host name:
// kept := t under the source's host name, not existing, and true. An entry that holds
// the 8.3 name there now (t, when it exists) is then the one to be replaced.
bool KeepsHostName(const Resolved& s, const Resolved& t, Resolved& kept);

// After a copy or move placed under its kept host name: whether the entry now has the
// 8.3 name the caller asked for (the kept name may take another one where the target's
// directory holds a name that wants the same one).
bool HasAskedName(std::string_view to, const Resolved& kept);

// A host path: dir joined with one name.
std::string Join(const std::string& dir, std::string_view name);

// Resolves a DOS path; 0 or an error number. Every component but the last must exist.
[[nodiscard]] int Resolve(std::string_view dos, Resolved& r);
// A directory to list: 0, or 76 when it is missing or a file.
[[nodiscard]] int ResolveDirectory(std::string_view dos, Resolved& r);
// The resolved path as the platform spells it (8.3 names of the existing components).
std::string DosOf(const Resolved& r);

}  // namespace dosfs::detail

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
};

inline bool IsRoot(const Resolved& r) { return r.path.parts.empty(); }
inline bool IsDir(const Resolved& r) { return r.exists && S_ISDIR(r.st.st_mode); }

// A host path: dir joined with one name.
std::string Join(const std::string& dir, std::string_view name);

// Resolves a DOS path; 0 or an error number. Every component but the last must exist.
[[nodiscard]] int Resolve(std::string_view dos, Resolved& r);
// A directory to list: 0, or 76 when it is missing or a file.
[[nodiscard]] int ResolveDirectory(std::string_view dos, Resolved& r);
// The resolved path as the platform spells it (8.3 names of the existing components).
std::string DosOf(const Resolved& r);

}  // namespace dosfs::detail

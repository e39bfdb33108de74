// The listings of the windowing layer's drive and file controls, and the drive
// services (platform/dosfs.h), over the DOS file services.
#include <sys/stat.h>

#include <algorithm>

#include "platform/dosfs.h"
#include "platform/dosfs_resolve.h"
#include "platform/machine.h"
#include "platform/vberror.h"

namespace dosfs {

using namespace detail;
using machine::Drive;

const std::string& FileListing::Pattern() {
  static const std::string pattern = "*.*";
  return pattern;
}

// The path is stored in its resolved 8.3 spelling, and only once it resolves to a directory: on an
// earlier error the old path and files stay. If the listing then fails, the new path stays with no
// files.
int FileListing::SetPath(std::string_view dos) {
  Resolved r;
  if (int e = ResolveDirectory(dos, r)) return e;
  path_ = DosOf(r);
  return Refresh();
}

int FileListing::Refresh() {
  files_.clear();
  std::vector<Entry> entries;
  if (int e = ListDirectory(path_, entries)) return e;
  for (Entry& e : entries) {
    if (e.attr & ATTR_DIRECTORY) continue;
    // Each attribute needs its own switch: an entry both hidden and system is listed only when
    // hidden_ and system_ are both on.
    if ((e.attr & ATTR_HIDDEN) && !hidden_) continue;
    if ((e.attr & ATTR_SYSTEM) && !system_) continue;
    files_.push_back(std::move(e));
  }
  return 0;
}

// entries_ and letters_ are filled in step, so one index serves both.
void DriveListing::Refresh() {
  entries_.clear();
  letters_.clear();
  for (const machine::Drive& d : machine::Current().drives) {
    std::string s(1, static_cast<char>(d.letter - 'A' + 'a'));
    s += ':';
    if (!d.cdrom) {
      // A remote drive without a remote name falls through to its label, which is shown only while
      // the drive's host directory is there.
      if (d.type == machine::DRIVE_REMOTE && !d.remoteName.empty())
        s += " " + d.remoteName;
      else if (!d.label.empty() && DriveReady(d.letter) == 0)
        s += " [" + d.label + "]";
    }
    entries_.push_back(s);
    letters_.push_back(d.letter);
  }
  // A selection still in the list is kept; otherwise the program directory's drive is taken, then
  // the first drive, then 0 when there are none.
  if (std::find(letters_.begin(), letters_.end(), drive_) == letters_.end()) {
    const std::string& prog = machine::Current().programDir;
    char want = prog.empty() ? 0 : prog[0];
    if (want >= 'a' && want <= 'z') want = static_cast<char>(want - 'a' + 'A');
    drive_ = std::find(letters_.begin(), letters_.end(), want) != letters_.end() ? want
             : letters_.empty()                                                  ? 0
                                                                                 : letters_[0];
  }
}

int DriveListing::SetDrive(char letter) {
  // The search in letters_ is by exact character, so "c" must become "C" before it is stored.
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (int e = DriveReady(letter)) return e;
  drive_ = letter;
  Refresh();
  return 0;
}

int DriveListing::ListIndex() const {
  auto it = std::find(letters_.begin(), letters_.end(), drive_);
  return it == letters_.end() ? -1 : static_cast<int>(it - letters_.begin());
}

int GetDriveType(int drive) {
  if (drive < 0 || drive > 25) return machine::DRIVE_NONE;
  const machine::Drive* d = machine::FindDrive(static_cast<char>('A' + drive));
  if (!d) return machine::DRIVE_NONE;
  // A CD-ROM drive answers as remote, whatever its type field holds.
  return d->cdrom ? machine::DRIVE_REMOTE : d->type;
}

int DriveReady(char letter) {
  const Drive* d = machine::FindDrive(letter);
  if (!d) return vberror::kDeviceUnavailable;
  struct stat st{};
  // stat follows links, so a link to a directory counts as ready and a dangling one does not.
  if (stat(d->host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return vberror::kDeviceUnavailable;
  return 0;
}

}  // namespace dosfs

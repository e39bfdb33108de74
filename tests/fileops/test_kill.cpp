// A batch of moves or deletes killed at chosen moments: a forked child runs the batch and
// is killed (SIGKILL) after a given number of files, or right before or right after the
// removal of a given file; then the files and the long-name map on disk must still
// agree: (a) every file exists at least once, (b) every file that had a long name still
// shows it somewhere, (c) no entry names a file that is not there or gives it a name
// it was not given.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "fileops/copymove.h"
#include "fileops/frmDelete.h"
#include "tests/fileops/EditFixture.h"

namespace {

// Where the child kills itself: at the removal numbered killAt of a file under dataDir,
// right before it (after false) or right after it. 0: never.
int gKillAt = 0;
bool gKillAfter = false;
int gRemovals = 0;
std::string gDataDir;

void Kill() { raise(SIGKILL); }

}  // namespace

extern "C" int unlink(const char* path) {
  const bool counted = gKillAt > 0 && !gDataDir.empty() && std::string(path).rfind(gDataDir, 0) == 0;
  if (counted && ++gRemovals == gKillAt && !gKillAfter) Kill();
  const int rc = static_cast<int>(syscall(SYS_unlinkat, AT_FDCWD, path, 0));
  if (counted && gRemovals == gKillAt && gKillAfter) Kill();
  return rc;
}

namespace {

constexpr int kFiles = 12;

std::string NameOf(int i) { return "F" + std::to_string(10 + i) + ".TXT"; }
// Every other file has a long name.
std::string LongNameOf(int i) { return i % 2 == 0 ? "長い名前" + std::to_string(i) : std::string(); }

// A moment to kill the child: after `files` files of the loop, or at the removal
// `removal` (before or after it).
struct Moment {
  int files = -1;
  int removal = 0;
  bool after = false;
};

std::vector<Moment> Moments() {
  std::vector<Moment> m;
  for (int files : {0, 1, 5, kFiles - 1}) m.push_back({files, 0, false});
  for (int removal : {1, 2, 7, kFiles})
    for (bool after : {false, true}) m.push_back({-1, removal, after});
  return m;
}

std::string Describe(const Moment& m) {
  if (m.files >= 0) return "killed after " + std::to_string(m.files) + " files";
  return std::string("killed ") + (m.after ? "after" : "before") + " removal " + std::to_string(m.removal);
}

class KillTest : public edittest::EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    machine.MakeDir("C:\\A");
    machine.MakeDir("C:\\B");
    for (int i = 0; i < kFiles; ++i) {
      Put("C:\\A\\" + NameOf(i), NameOf(i));
      if (!LongNameOf(i).empty()) names::SetLongName("C:\\A", NameOf(i), LongNameOf(i));
    }
    gDataDir = machine.HostPath("C:\\A");
  }

  // Runs the loop in a child killed at the moment; true when it was killed.
  bool RunKilled(const Moment& m, const std::function<void(const std::function<void(int)>&)>& loop) {
    const pid_t pid = fork();
    if (pid == 0) {
      gKillAt = m.removal;
      gKillAfter = m.after;
      gRemovals = 0;
      loop([&](int done) {
        if (done == m.files) Kill();
      });
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }

  bool OnDisk(const std::string& dos) const {
    struct stat st{};
    return stat(machine.HostPath(dos).c_str(), &st) == 0;
  }

  // The entry of a file on disk, or "" when it has none.
  static std::string EntryOf(const std::string& dir, const std::string& name) {
    std::string shown;
    names::LookupLongName(dir, name, shown);
    return shown == name ? std::string() : shown;
  }

  void ExpectAgreement(const std::string& moment) {
    profile::ClearCache();
    for (int i = 0; i < kFiles; ++i) {
      const std::string name = NameOf(i), longName = LongNameOf(i);
      bool shown = false;
      for (const char* dir : {"C:\\A", "C:\\B"}) {
        const bool there = OnDisk(std::string(dir) + "\\" + name);
        const std::string entry = EntryOf(dir, name);
        if (!entry.empty()) {
          EXPECT_TRUE(there) << moment << ": " << dir << "\\" << name << " is gone but keeps an entry";
          EXPECT_EQ(entry, longName) << moment << ": " << dir << "\\" << name;
        }
        shown = shown || (there && !longName.empty() && entry == longName);
      }
      if (!longName.empty()) {
        EXPECT_TRUE(shown) << moment << ": " << name << " lost its long name";
      }
    }
  }
};

TEST_F(KillTest, MovesKilledAtAnyMomentLeaveEveryFileOnceWithItsName) {
  for (const Moment& m : Moments()) {
    SCOPED_TRACE(Describe(m));
    ASSERT_TRUE(RunKilled(m, [](const std::function<void(int)>& done) {
      fileops::FileBatch batch;
      for (int i = 0; i < kFiles; ++i) {
        done(i);
        fileops::MoveOneFile("C:\\A\\" + NameOf(i), "C:\\B\\" + NameOf(i));
      }
      done(kFiles);
    }));
    ExpectAgreement(Describe(m));
    for (int i = 0; i < kFiles; ++i)
      EXPECT_TRUE(OnDisk("C:\\A\\" + NameOf(i)) || OnDisk("C:\\B\\" + NameOf(i))) << NameOf(i) << " is lost";
    // The next round starts from every file at the source with its name.
    for (int i = 0; i < kFiles; ++i) {
      const std::string source = "C:\\A\\" + NameOf(i), target = "C:\\B\\" + NameOf(i);
      if (!OnDisk(source)) Put(source, NameOf(i));
      if (OnDisk(target)) unlink(machine.HostPath(target).c_str());
      names::SetLongName("C:\\B", NameOf(i), "*");
      names::SetLongName("C:\\A", NameOf(i), LongNameOf(i).empty() ? "*" : LongNameOf(i));
    }
  }
}

TEST_F(KillTest, DeletesKilledAtAnyMomentLeaveNoEntryForAGoneFile) {
  auto* w = AddWindow(app::Kind::File, "C:\\A");
  for (const Moment& m : Moments()) {
    SCOPED_TRACE(Describe(m));
    ASSERT_TRUE(RunKilled(m, [&](const std::function<void(int)>& done) {
      // The moment "after n files" is the question about the file after them.
      int asked = 0;
      winapi::SetMsgBoxHandler([&](const std::string&, int, const std::string&) {
        done(asked++);
        return winapi::IDYES;
      });
      w->selected.clear();
      for (int i = 0; i < kFiles; ++i) w->selected.push_back(i);
      w->current = 0;
      main->UpdateMenuState();
      RunDialog<fileops::frmDelete>([this] { main->RunCommand(app::Command::Delete); },
                                    [](fileops::frmDelete& d) { Click(d.cmdSyori[0]); });
      done(kFiles);
    }));
    // Deleted files are gone for good; the files left must agree with the map.
    for (int i = 0; i < kFiles; ++i) {
      const std::string entry = EntryOf("C:\\A", NameOf(i));
      if (!entry.empty()) {
        EXPECT_TRUE(OnDisk("C:\\A\\" + NameOf(i))) << NameOf(i) << " is gone but keeps its entry";
        EXPECT_EQ(entry, LongNameOf(i)) << NameOf(i);
      } else if (OnDisk("C:\\A\\" + NameOf(i))) {
        // A file still there without its entry: only the one whose removal was due.
        EXPECT_TRUE(LongNameOf(i).empty() || m.removal > 0) << NameOf(i) << " lost its long name";
      }
    }
    for (int i = 0; i < kFiles; ++i) {
      Put("C:\\A\\" + NameOf(i), NameOf(i));
      names::SetLongName("C:\\A", NameOf(i), LongNameOf(i).empty() ? "*" : LongNameOf(i));
    }
  }
}

}  // namespace

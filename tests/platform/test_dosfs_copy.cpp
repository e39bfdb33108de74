// The copy of a file and the temporary files it writes: nothing is left behind by a copy
// that fails or is killed, a leftover of a process that is gone is removed at the next
// write of its directory and never listed, a source that changes while it is copied
// fails the copy.
//
// A step of the test runs in the middle of a copy (after the first piece of data has
// been copied, tests/support/DuringCopy.h), so that "while it is copied" is one exact
// moment.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <vector>

#include "platform/dosfs.h"
#include "platform/profile.h"
#include "platform/tempfile.h"
#include "tests/support/DuringCopy.h"
#include "tests/support/TestMachine.h"

namespace {

namespace fs = std::filesystem;
using testsupport::CopyStepPending;
using testsupport::DuringNextCopy;
using testsupport::TestMachine;

std::set<std::string> HostNames(const std::string& dir) { return TestMachine::HostNames(dir); }

// Every file the listings show of a directory, hidden and system files too.
std::set<std::string> Listed(const char* dos) {
  std::set<std::string> names;
  std::vector<dosfs::Entry> entries;
  EXPECT_EQ(dosfs::ListDirectory(dos, entries), 0) << dos;
  for (const auto& e : entries) names.insert(e.hostName);
  dosfs::FileListing files;
  files.SetShowHidden(true);
  files.SetShowSystem(true);
  EXPECT_EQ(files.SetPath(dos), 0) << dos;
  for (int i = 0; i < files.ListCount(); ++i) names.insert(files.Item(i).hostName);
  return names;
}

std::set<std::string> TempsIn(const std::string& dir) {
  std::set<std::string> temps;
  for (const std::string& n : HostNames(dir))
    if (tempfile::IsTempName(n)) temps.insert(n);
  return temps;
}

// Runs work in a child process and waits for it; its exit status, or -signal.
int InChild(const std::function<void()>& work) {
  pid_t pid = fork();
  if (pid == 0) {
    work();
    _exit(0);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return 1000;
  return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}

class DosFsCopy : public ::testing::TestWithParam<bool> {  // unnamed temporary files or named ones
 protected:
  void SetUp() override {
    tempfile::UseUnnamed(GetParam());
    src = tm.WriteFile("C:\\SRC.DAT", std::string(3 << 20, 's'));
    timespec times[2] = {{819767100, 0}, {819767100, 0}};  // long ago: any write changes the time
    utimensat(AT_FDCWD, src.c_str(), times, 0);
    dir = tm.MakeDir("C:\\T");
  }
  void TearDown() override {
    tempfile::UseUnnamed(true);
    DuringNextCopy(nullptr);
  }

  TestMachine tm;
  std::string src, dir;
};

INSTANTIATE_TEST_SUITE_P(Temporaries, DosFsCopy, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Unnamed" : "Named"; });

TEST_P(DosFsCopy, AKilledCopyLeavesNothingListedAndItsLeftoverGoesAtTheNextWrite) {
  tm.WriteFile("C:\\T\\OLD.DAT", "the good old file");
  std::set<std::string> leftover;
  for (const char* target : {"C:\\T\\NEW.DAT", "C:\\T\\OLD.DAT"}) {
    int status = InChild([&] {
      DuringNextCopy([] { raise(SIGKILL); });
      (void)dosfs::CopyFile("C:\\SRC.DAT", target);
    });
    ASSERT_EQ(status, -SIGKILL) << target;
    EXPECT_EQ(TestMachine::ReadHostFile(dir + "/OLD.DAT"), "the good old file");
    EXPECT_EQ(Listed("C:\\T"), (std::set<std::string>{"OLD.DAT"}));
    // A named temporary file stays behind, unlisted, until the directory is next written
    // (here by the next copy, which leaves its own).
    std::set<std::string> temps = TempsIn(dir);
    EXPECT_EQ(temps.size(), GetParam() ? 0u : 1u) << target;
    for (const std::string& n : temps) {
      EXPECT_EQ(leftover.count(n), 0u);
      EXPECT_EQ(fs::file_size(dir + "/" + n), fs::file_size(src)) << "killed before the data was written";
    }
    leftover = temps;
  }
  EXPECT_EQ(dosfs::CopyFile("C:\\OLD.DAT", "C:\\T\\B.DAT"), 53);  // a failed copy writes nothing
  EXPECT_EQ(TempsIn(dir), leftover);
  EXPECT_EQ(dosfs::CopyFile("C:\\T\\OLD.DAT", "C:\\T\\B.DAT"), 0);
  EXPECT_EQ(HostNames(dir), (std::set<std::string>{"OLD.DAT", "B.DAT"}));
}

// With a progress hook the data goes in parts of 1 MiB and the hook hears the bytes
// copied after each part but the last. Answering false stops the copy with 18: nothing of
// it is left (no target, no temporary) and a target that was there stays as it was. A
// file of one part never reaches the hook.
TEST_P(DosFsCopy, AStoppedCopyLeavesNothingOfItAndAnOldTargetAsItWas) {
  tm.WriteFile("C:\\T\\OLD.DAT", "the good old file");
  std::vector<int64_t> heard;
  dosfs::CopyProgress goOn = [&](int64_t copied, int64_t size) {
    EXPECT_EQ(size, 3 << 20);
    heard.push_back(copied);
    return true;
  };
  EXPECT_EQ(dosfs::CopyFile("C:\\SRC.DAT", "C:\\T\\ALL.DAT", false, &goOn), 0);
  EXPECT_EQ(heard, (std::vector<int64_t>{1 << 20, 2 << 20}));
  EXPECT_EQ(fs::file_size(dir + "/ALL.DAT"), 3u << 20);
  dosfs::CopyProgress stop = [&](int64_t copied, int64_t) {
    heard.push_back(copied);
    return false;
  };
  for (const char* target : {"C:\\T\\NEW.DAT", "C:\\T\\OLD.DAT"}) {
    heard.clear();
    EXPECT_EQ(dosfs::CopyFile("C:\\SRC.DAT", target, true, &stop), 18) << target;
    EXPECT_EQ(heard, std::vector<int64_t>{1 << 20}) << target;
  }
  EXPECT_EQ(TestMachine::ReadHostFile(dir + "/OLD.DAT"), "the good old file");
  EXPECT_EQ(HostNames(dir), (std::set<std::string>{"OLD.DAT", "ALL.DAT"}));
  EXPECT_EQ(Listed("C:\\T"), (std::set<std::string>{"OLD.DAT", "ALL.DAT"}));
  heard.clear();
  EXPECT_EQ(dosfs::CopyFileIfNew("C:\\T\\OLD.DAT", "C:\\T\\SMALL.DAT", false, &stop), 0);
  EXPECT_TRUE(heard.empty());
}

TEST_P(DosFsCopy, ASourceChangedWhileCopiedFailsAndLeavesTheTargetAsItWas) {
  tm.WriteFile("C:\\T\\OLD.DAT", "the good old file");
  struct {
    const char* what;
    std::function<void()> change;
  } changes[] = {
      {"rewritten longer", [&] { TestMachine::WriteHostFile(src, std::string(4 << 20, 'a')); }},
      {"rewritten in place", [&] {
         int fd = open(src.c_str(), O_WRONLY | O_CLOEXEC);
         ASSERT_EQ(pwrite(fd, "x", 1, 1 << 20), 1);
         close(fd);
       }},
      // Only the nanoseconds of its time tell this change.
      {"rewritten with the same size within the same second", [&] {
         int fd = open(src.c_str(), O_WRONLY | O_CLOEXEC);
         ASSERT_EQ(pwrite(fd, "x", 1, 1 << 20), 1);
         const timespec times[2] = {{819767100, 0}, {819767100, 5000}};
         futimens(fd, times);
         close(fd);
       }},
      // Only its size tells this one.
      {"cut short, its time set back", [&] {
         ASSERT_EQ(truncate(src.c_str(), 1 << 20), 0);
         const timespec times[2] = {{819767100, 0}, {819767100, 0}};
         utimensat(AT_FDCWD, src.c_str(), times, 0);
       }},
  };
  for (const auto& c : changes) {
    for (const char* target : {"C:\\T\\NEW.DAT", "C:\\T\\OLD.DAT"}) {
      TestMachine::WriteHostFile(src, std::string(3 << 20, 's'));
      const timespec times[2] = {{819767100, 0}, {819767100, 0}};
      utimensat(AT_FDCWD, src.c_str(), times, 0);
      DuringNextCopy(c.change);
      EXPECT_EQ(dosfs::CopyFile("C:\\SRC.DAT", target), 70) << c.what << " " << target;
      EXPECT_FALSE(CopyStepPending()) << "the change was not made during the copy";
    }
    EXPECT_EQ(HostNames(dir), (std::set<std::string>{"OLD.DAT"})) << c.what;
    EXPECT_EQ(TestMachine::ReadHostFile(dir + "/OLD.DAT"), "the good old file") << c.what;
  }
  // A change of the source's metadata alone does not fail the copy.
  DuringNextCopy([&] { chmod(src.c_str(), 0600); });
  EXPECT_EQ(dosfs::CopyFile("C:\\SRC.DAT", "C:\\T\\NEW.DAT"), 0);
  EXPECT_EQ(fs::file_size(dir + "/NEW.DAT"), fs::file_size(src));
}

TEST_P(DosFsCopy, WhileACopyRunsTheTargetIsTheOldFileWholeOrAbsent) {
  tm.WriteFile("C:\\T\\OLD.DAT", "the good old file");
  for (const char* target : {"C:\\T\\NEW.DAT", "C:\\T\\OLD.DAT"}) {
    const std::set<std::string> before = HostNames(dir);
    std::set<std::string> during;
    std::string old;
    DuringNextCopy([&] {
      during = Listed("C:\\T");
      old = TestMachine::ReadHostFile(dir + "/OLD.DAT");
      for (const std::string& n : HostNames(dir))
        if (!tempfile::IsTempName(n)) during.insert("host:" + n);
    });
    EXPECT_EQ(dosfs::CopyFile("C:\\SRC.DAT", target), 0) << target;
    std::set<std::string> want;
    for (const std::string& n : before) want.insert({n, "host:" + n});
    EXPECT_EQ(during, want) << target;
    EXPECT_EQ(old, "the good old file") << target;
  }
  EXPECT_EQ(HostNames(dir), (std::set<std::string>{"OLD.DAT", "NEW.DAT"}));
  EXPECT_EQ(TestMachine::ReadHostFile(dir + "/OLD.DAT"), TestMachine::ReadHostFile(src));
  EXPECT_EQ(TestMachine::ReadHostFile(dir + "/NEW.DAT"), TestMachine::ReadHostFile(src));
}

TEST_P(DosFsCopy, TheCopyIsMadeWithTheSourcesModeUnderTheUmask) {
  struct {
    mode_t source, mask, copy;
  } cases[] = {
      {0750, 022, 0750},
      {0444, 022, 0644},  // a copy is writable
      {0755, 077, 0700},
      {0666, 002, 0664},
  };
  for (const auto& c : cases) {
    chmod(src.c_str(), c.source);
    mode_t saved = umask(c.mask);
    int e1 = dosfs::CopyFile("C:\\SRC.DAT", "C:\\T\\NEW.DAT");
    tm.WriteFile("C:\\T\\OLD.DAT", "old");
    int e2 = dosfs::CopyFile("C:\\SRC.DAT", "C:\\T\\OLD.DAT");
    umask(saved);
    EXPECT_EQ(e1, 0);
    EXPECT_EQ(e2, 0);
    struct stat st{};
    ASSERT_EQ(stat((dir + "/NEW.DAT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.copy) << std::oct << c.source << " " << c.mask;
    ASSERT_EQ(stat((dir + "/OLD.DAT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.copy) << std::oct << c.source << " " << c.mask << " (replaced)";
    unlink((dir + "/NEW.DAT").c_str());
  }
}

// The owner's write bit is not enough to replace a file: in a directory open to all, a
// copy made by nobody over a file of root that nobody may not write fails with the
// platform's permission error and leaves the file as it was. Root's copy over a file of
// another user keeps the file's owner and group.
TEST(DosFsCopyReplace, AFileTheUserMayNotWriteIsNotReplaced) {
  TestMachine tm;
  const std::string dir = tm.MakeDir("C:\\W");
  const std::string src = tm.WriteFile("C:\\W\\SRC.TXT", "new");
  const std::string target = tm.WriteFile("C:\\W\\ROOTS.TXT", "root's");
  ASSERT_EQ(chmod(src.c_str(), 0644), 0);
  ASSERT_EQ(chmod(target.c_str(), 0644), 0);
  // nobody reaches and reads the machine (only inside the test's own directory).
  const fs::path top = fs::path(tm.Root()).lexically_normal();
  for (fs::path p = fs::path(dir).lexically_normal(); p.string().rfind(top.string(), 0) == 0; p = p.parent_path())
    chmod(p.c_str(), 0755);
  ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
  const int status = InChild([] {
    if (getuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
    _exit(dosfs::CopyFile("C:\\W\\SRC.TXT", "C:\\W\\ROOTS.TXT"));
  });
  EXPECT_EQ(status, 70);
  EXPECT_EQ(TestMachine::ReadHostFile(target), "root's");
  struct stat st{};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, getuid());
  EXPECT_TRUE(TempsIn(dir).empty());

  if (getuid() != 0) return;  // giving a file away needs root
  ASSERT_EQ(chown(target.c_str(), 65534, 65534), 0);
  EXPECT_EQ(dosfs::CopyFile("C:\\W\\SRC.TXT", "C:\\W\\ROOTS.TXT"), 0);
  EXPECT_EQ(TestMachine::ReadHostFile(target), "new");
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
}

// --- the owners of temporary files ---------------------------------------------------------

// The name of a temporary file of an owner: the fields given (pid, start time, boot),
// this process's where a field is empty.
std::string Owned(const std::string& pid, const std::string& start, const std::string& boot = "") {
  std::string mine = tempfile::NewName().substr(tempfile::kPrefix.size());
  std::vector<std::string> fields;
  for (size_t begin = 0, end; fields.size() < 3; begin = end + 1) {
    end = mine.find('-', begin);
    fields.push_back(mine.substr(begin, end - begin));
  }
  const std::string rest = mine.substr(fields[0].size() + fields[1].size() + fields[2].size() + 2);
  return std::string(tempfile::kPrefix) + (pid.empty() ? fields[0] : pid) + "-" + (start.empty() ? fields[1] : start) +
         "-" + (boot.empty() ? fields[2] : boot) + rest;
}

// Field 22 of a process's status: its start time.
std::string StartOf(pid_t pid) {
  std::string stat = TestMachine::ReadHostFile("/proc/" + std::to_string(pid) + "/stat");
  std::string rest = stat.substr(stat.rfind(')') + 2);  // from field 3
  for (int field = 3; field < 22; ++field) rest = rest.substr(rest.find(' ') + 1);
  return rest.substr(0, rest.find(' '));
}

TEST(TempFile, AnOrphanIsATemporaryFileWhoseProcessIsGone) {
  TestMachine tm;
  const std::string dir = tm.MakeDir("C:\\W");
  pid_t dead = fork();
  if (dead == 0) _exit(0);
  waitpid(dead, nullptr, 0);
  pid_t alive = fork();
  if (alive == 0) {
    pause();
    _exit(0);
  }
  const std::string aliveStart = StartOf(alive), me = std::to_string(getpid());
  const time_t longAgo = 819767100;
  struct {
    const char* what;
    std::string name;
    time_t mtime;  // 0: now
    bool orphan;
  } cases[] = {
      {"this process", tempfile::NewName(), 0, false},
      {"a process that has ended", Owned(std::to_string(dead), "1"), 0, true},
      {"a running process", Owned(std::to_string(alive), aliveStart), 0, false},
      {"an earlier process under a running one's number", Owned(std::to_string(alive), aliveStart + "0"), 0, true},
      {"an earlier process under this one's number", Owned(me, "1"), 0, true},
      {"another boot, untouched since this one started", Owned("", "", "0badb007"), longAgo, true},
      {"another boot or machine, written since", Owned("", "", "0badb007"), 0, false},
      {"not of our form", ".folvane-tmp-x", longAgo, false},
      {"an older program's copy", ".folvane-copy-Ab12Cd", longAgo, false},
  };
  for (const auto& c : cases) {
    std::string path = dir + "/" + c.name;
    TestMachine::WriteHostFile(path, "x");
    if (c.mtime) {
      timespec times[2] = {{c.mtime, 0}, {c.mtime, 0}};
      utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
  }
  int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (const auto& c : cases) EXPECT_EQ(tempfile::Orphaned(dirFd, c.name), c.orphan) << c.what << ": " << c.name;
  close(dirFd);
  // The profile layer's write removes the orphans beside the file, and no listing shows a
  // temporary file of ours.
  EXPECT_EQ(profile::WritePrivateProfileString("s", "k", "v", "C:\\W\\A.INI"), 1);
  std::set<std::string> left = HostNames(dir);
  for (const auto& c : cases) EXPECT_EQ(left.count(c.name), c.orphan ? 0u : 1u) << c.what;
  std::set<std::string> listed = Listed("C:\\W");
  EXPECT_TRUE(listed.count("A.INI"));
  EXPECT_TRUE(listed.count(".folvane-copy-Ab12Cd"));
  for (const auto& n : listed) EXPECT_FALSE(tempfile::IsTempName(n)) << n;
  kill(alive, SIGKILL);
  waitpid(alive, nullptr, 0);
}

TEST(TempFile, AnUnnamedFileIsLinkedByItsOwnerAndByAProcessThatDidNotOpenIt) {
  // The descriptor is linked directly where the kernel allows it (here: the process that
  // opened the file); one opened under other credentials (as on kernels that let only
  // a privileged process link a descriptor) is linked through /proc.
  TestMachine tm;
  const std::string dir = tm.MakeDir("C:\\W");
  ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
  for (std::filesystem::path p = std::filesystem::path(dir).parent_path(); p != p.root_path(); p = p.parent_path()) {
    struct stat st;
    if (stat(p.c_str(), &st) == 0) chmod(p.c_str(), (st.st_mode & 07777) | S_IXOTH);  // nobody may pass
  }
  struct {
    const char* what;
    bool dropFirst;  // open as nobody (the opener), or open as root and link as nobody
  } cases[] = {{"linked by its opener", true}, {"linked under other credentials", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string target = dir + "/" + (c.dropFirst ? "OWN.TXT" : "OTHER.TXT");
    ASSERT_EQ(InChild([&] {
                auto drop = [] {
                  if (getuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
                    _exit(100);
                };
                umask(0);
                if (c.dropFirst) drop();
                // Readable and writable by all, so that nobody may link root's file.
                int fd = tempfile::OpenUnnamed(dir, 0666);
                if (fd < 0) _exit(101);
                if (write(fd, "data", 4) != 4) _exit(102);
                if (!c.dropFirst) {
                  drop();
                  prctl(PR_SET_DUMPABLE, 1);  // a process that gave up root keeps its /proc entries
                }
                _exit(tempfile::Link(fd, target) ? 0 : 103);
              }),
              0);
    EXPECT_EQ(TestMachine::ReadHostFile(target), "data");
  }
}

TEST(TempFile, AProfileWriteKilledLeavesAnOrphanThatTheNextWriteRemoves) {
  TestMachine tm;
  const std::string dir = tm.MakeDir("C:\\W");
  ASSERT_EQ(profile::WritePrivateProfileString("s", "k", "old", "C:\\W\\A.INI"), 1);
  // A child killed between making its temporary file and the rename.
  ASSERT_EQ(InChild([&] {
              std::string path;
              int fd = tempfile::CreateNamed(dir, 0666, path);
              (void)!write(fd, "[s]\r\nk=half", 11);
              raise(SIGKILL);
            }),
            -SIGKILL);
  ASSERT_EQ(TempsIn(dir).size(), 1u);
  EXPECT_EQ(Listed("C:\\W"), (std::set<std::string>{"A.INI"}));
  std::string value;
  EXPECT_EQ(profile::GetPrivateProfileString("s", "k", "", value, 16, "C:\\W\\A.INI"), 3);
  EXPECT_EQ(value, "old");
  EXPECT_EQ(profile::WritePrivateProfileString("s", "k", "new", "C:\\W\\A.INI"), 1);
  EXPECT_EQ(HostNames(dir), (std::set<std::string>{"A.INI"}));
}

}  // namespace

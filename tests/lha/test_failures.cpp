// Failures of the command E (each a non-zero result and a message, the rest of the
// archive going on where it can), replacing files, and the other commands.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>

#include "platform/dosfs.h"
#include "platform/tempfile.h"
#include "platform/vberror.h"
#include "tests/lha/LhaFixture.h"

namespace {

namespace fs = std::filesystem;
using lhatest::LhaTest;
using testsupport::LzhEntry;

LzhEntry File(const std::string& name, const std::string& data, int level = 0) {
  LzhEntry e;
  e.name = name;
  e.data = data;
  e.level = level;
  return e;
}

std::string Fixture(const std::string& name) {
  return testsupport::TestMachine::ReadHostFile(std::string(LHA_DATA_DIR) + "/" + name);
}

// Any hidden name: a temporary file of any form (the archives of these tests hold no
// hidden names).
bool HasTempFiles(const std::string& dir) {
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind('.', 0) == 0) return true;
  return false;
}

// A file whose data does not match its CRC is not kept under its name (nor under a
// temporary one); the files after it are extracted.
TEST_F(LhaTest, ACrcErrorKeepsNothingOfThatFile) {
  LzhEntry bad = File("BAD.TXT", "damaged");
  bad.badCrc = true;
  for (int level : {0, 1, 2}) {
    SCOPED_TRACE(level);
    bad.level = level;
    machine.WriteFile("C:\\FOLVANE\\TEMP\\BAD.TXT", "the old file");
    const lhatest::Result r = Extract({File("A.TXT", "a"), bad, File("B.TXT", "b")});
    EXPECT_EQ(r.code, LHA_ERROR_CRC) << r.output;
    EXPECT_NE(r.output.find("CRC エラーのため展開できません: BAD.TXT"), std::string::npos) << r.output;
    EXPECT_EQ(Work(), (std::map<std::string, std::string>{{"A.TXT", "a"}, {"B.TXT", "b"}, {"BAD.TXT", "the old file"}}));
    EXPECT_FALSE(HasTempFiles(work));
  }
}

// Damaged archives: cut in a file's data, cut in a header, compressed data changed, a
// header that is no header. Non-zero, a message, nothing of a broken file kept.
TEST_F(LhaTest, DamagedArchivesFail) {
  const std::string lh5 = Fixture("lh5_level0.lzh");
  std::string flipped = lh5;
  for (size_t i = 60; i < 200; i += 7) flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);  // in readme.txt's data
  // A.TXT's header and data take bytes 0 to 32, B.TXT's header starts at 33.
  const std::string stored = testsupport::LzhArchive({File("A.TXT", "aaaa"), File("B.TXT", "bbbbbbbb")});
  const struct {
    const char* what;
    std::string bytes;
    int code;
    const char* message;
  } cases[] = {
      {"cut in a file's data", stored.substr(0, stored.size() - 4), LHA_ERROR_CORRUPT, "壊れている"},
      {"cut in the second header", stored.substr(0, 33 + 10), LHA_ERROR_CORRUPT, "書庫が壊れています"},
      // The changed data decodes to more than its declared size.
      {"compressed data changed", flipped, LHA_ERROR_CORRUPT, "データが壊れているため展開できません: readme.txt"},
      {"a broken second header", stored.substr(0, 33) + std::string(30, 'x'), LHA_ERROR_CORRUPT, "書庫が壊れています"},
      {"cut in compressed data", lh5.substr(0, 200), LHA_ERROR_CORRUPT, "書庫"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(work);
    fs::create_directories(work);
    const lhatest::Result r = Extract(c.bytes);
    EXPECT_NE(r.code, LHA_OK) << r.output;
    if (c.code) {
      EXPECT_EQ(r.code, c.code) << r.output;
    }
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    EXPECT_FALSE(HasTempFiles(work));
    for (const auto& [name, data] : Work()) EXPECT_NE(name, "B.TXT") << "a broken file was kept";
  }
}

TEST_F(LhaTest, FilesThatAreNoArchivesFail) {
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"text", "This is a text file, not an archive.\r\n"},
      {"empty", ""},
      {"zeros", std::string(100, '\0')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const lhatest::Result r = Extract(c.bytes);
    EXPECT_EQ(r.code, LHA_ERROR_NOT_ARCHIVE) << r.output;
    EXPECT_NE(r.output.find("LZH 書庫ではありません: C:\\DL\\TEST.LZH"), std::string::npos) << r.output;
    EXPECT_TRUE(Work().empty());
  }
}

TEST_F(LhaTest, MissingArchiveOrDestinationFails) {
  lhatest::Result r = lhatest::Lha("E C:\\DL\\NONE.LZH C:\\FOLVANE\\TEMP\\");
  EXPECT_EQ(r.code, LHA_ERROR_OPEN);
  EXPECT_NE(r.output.find("書庫が見つかりません: C:\\DL\\NONE.LZH"), std::string::npos) << r.output;
  machine.WriteFile("C:\\DL\\A.LZH", testsupport::LzhArchive({File("A.TXT", "a")}));
  r = lhatest::Lha("E C:\\DL\\A.LZH C:\\NOWHERE\\");
  EXPECT_EQ(r.code, LHA_ERROR_WRITE);
  EXPECT_NE(r.output.find("展開先のディレクトリがありません: C:\\NOWHERE\\"), std::string::npos) << r.output;
  r = lhatest::Lha("E C:\\DL\\A.LZH Q:\\");
  EXPECT_EQ(r.code, LHA_ERROR_WRITE);
}

// The child reports what it found as an exit status: 0 when everything held.
int Check(const lhatest::Result& r, int code, const std::string& message, const std::string& dir,
          const std::string& absent) {
  if (r.code != code) return 10 + r.code;
  if (r.output.find(message) == std::string::npos) return 30;
  if (fs::exists(dir + "/" + absent) || HasTempFiles(dir)) return 31;
  return 0;
}

// A destination the user may not write: the test drops to an unprivileged user.
TEST_F(LhaTest, ReadOnlyDestinationFails) {
  machine.WriteFile("C:\\DL\\A.LZH", testsupport::LzhArchive({File("A.TXT", "a"), File("B.TXT", "b")}));
  const passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  // The unprivileged user must reach the machine and read the archive.
  // (Only inside the test's own directory: nothing above it is touched.)
  const fs::path top = fs::path(machine.Root()).lexically_normal();
  for (fs::path p = fs::path(work).lexically_normal(); p.string().rfind(top.string(), 0) == 0; p = p.parent_path())
    chmod(p.c_str(), 0755);
  chmod(machine.HostPath("C:\\DL").c_str(), 0755);
  chmod(machine.HostPath("C:\\DL\\A.LZH").c_str(), 0644);
  chmod(work.c_str(), 0555);
  const int status = lhatest::InChild([&] {
    if (getuid() == 0 && (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)) return 50;
    return Check(lhatest::Lha("E C:\\DL\\A.LZH C:\\FOLVANE\\TEMP\\"), LHA_ERROR_WRITE, "書き込めません: A.TXT", work,
                 "A.TXT");
  });
  chmod(work.c_str(), 0755);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(Work().empty());
}

// A full disk: the work area is a small file system of its own (in a mount namespace
// of the child); where that cannot be had, a file-size limit stops the write the same
// way.
TEST_F(LhaTest, AFullDiskFailsAndKeepsNoHalfFile) {
  const std::string big(256 * 1024, 'x');
  machine.WriteFile("C:\\DL\\A.LZH", testsupport::LzhArchive({File("SMALL.TXT", "s"), File("BIG.TXT", big)}));
  const int status = lhatest::InChild([&] {
    const bool ns = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                    mount("tmpfs", work.c_str(), "tmpfs", 0, "size=64k") == 0;
    if (!ns) {
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{64 * 1024, 64 * 1024};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    const lhatest::Result r = lhatest::Lha("E C:\\DL\\A.LZH C:\\FOLVANE\\TEMP\\");
    if (fs::exists(work + "/SMALL.TXT") != true) return 32;
    return Check(r, LHA_ERROR_WRITE, ns ? "ディスクの空きが足りません: BIG.TXT" : "BIG.TXT", work, "BIG.TXT");
  });
  EXPECT_EQ(status, 0);
}

// Files of the same name are replaced, found as the platform finds them (letter case,
// 8.3 aliases); a read-only file and a directory of that name are not replaced; a
// link of that name is replaced itself, never what it points to.
TEST_F(LhaTest, FilesOfTheSameNameAreReplaced) {
  machine.WriteFile("C:\\FOLVANE\\TEMP\\readme.txt", "old");
  const std::string outside = machine.WriteFile("C:\\OUTSIDE.TXT", "outside");
  ASSERT_EQ(symlink(outside.c_str(), (work + "/LINK.TXT").c_str()), 0);
  const std::string locked = machine.WriteFile("C:\\FOLVANE\\TEMP\\LOCKED.TXT", "locked");
  chmod(locked.c_str(), 0444);
  machine.MakeDir("C:\\FOLVANE\\TEMP\\DIR.TXT");
  const lhatest::Result r = Extract({File("README.TXT", "new"), File("LINK.TXT", "link"), File("LOCKED.TXT", "x"),
                                     File("DIR.TXT", "x"), File("long name.txt", "long", 2)});
  EXPECT_EQ(r.code, LHA_ERROR_WRITE) << r.output;
  EXPECT_NE(r.output.find("読み取り専用のファイルは上書きしません: LOCKED.TXT"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("同じ名前のディレクトリがあります: DIR.TXT"), std::string::npos) << r.output;
  EXPECT_EQ(Work(), (std::map<std::string, std::string>{{"readme.txt", "new"},
                                                        {"LINK.TXT", "link"},
                                                        {"LOCKED.TXT", "locked"},
                                                        {"DIR.TXT/", ""},
                                                        {"long name.txt", "long"}}));
  EXPECT_EQ(testsupport::TestMachine::ReadHostFile(outside), "outside");
  // A second extraction replaces the long-named file by its name.
  EXPECT_EQ(Extract({File("long name.txt", "again", 2)}).code, LHA_OK);
  EXPECT_EQ(Work().at("long name.txt"), "again");
}

// A path with blanks in double quotes; the stored time becomes the file's time.
TEST_F(LhaTest, QuotedPathsAndTheFileTime) {
  machine.MakeDir("C:\\FOLVANE\\TEMP");
  const std::string host = machine.HostPath("C:\\DL");
  testsupport::TestMachine::WriteHostFile(host + "/my archive.lzh", testsupport::LzhArchive({File("A.TXT", "a", 2)}));
  std::vector<dosfs::Entry> entries;
  ASSERT_EQ(dosfs::ListDirectory("C:\\DL", entries), 0);
  std::string alias;
  for (const dosfs::Entry& e : entries)
    if (e.hostName == "my archive.lzh") alias = e.name;
  ASSERT_FALSE(alias.empty());
  const lhatest::Result r = lhatest::Lha("E \"C:\\DL\\" + alias + "\" \"C:\\FOLVANE\\TEMP\\\"");
  EXPECT_EQ(r.code, LHA_OK) << r.output;
  struct stat st {};
  ASSERT_EQ(stat((work + "/A.TXT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, 1577836800);
}

TEST_F(LhaTest, OtherCommandsAndBadCommandLines) {
  machine.WriteFile("C:\\DL\\A.LZH", testsupport::LzhArchive({File("A.TXT", "a")}));
  const struct {
    const char* command;
    int code;
    const char* message;
  } cases[] = {
      {"X C:\\DL\\A.LZH C:\\FOLVANE\\TEMP\\", LHA_ERROR_NOT_SUPPORTED, "このコマンドには対応していません: X"},
      {"A C:\\DL\\A.LZH C:\\FOLVANE\\TEMP\\A.TXT", LHA_ERROR_NOT_SUPPORTED, "このコマンドには対応していません: A"},
      {"L C:\\DL\\A.LZH", LHA_ERROR_NOT_SUPPORTED, "このコマンドには対応していません: L"},
      {"E -x1 C:\\DL\\A.LZH C:\\FOLVANE\\TEMP\\", LHA_ERROR_NOT_SUPPORTED, "このスイッチには対応していません: -x1"},
      {"E C:\\DL\\A.LZH C:\\FOLVANE\\TEMP\\ A.TXT", LHA_ERROR_NOT_SUPPORTED, "対応していません: A.TXT"},
      {"E C:\\DL\\A.LZH C:\\FOLVANE\\TEMP", LHA_ERROR_COMMAND, "「\\」で終えて"},
      {"E C:\\DL\\A.LZH", LHA_ERROR_COMMAND, "「\\」で終えて"},
      {"E", LHA_ERROR_COMMAND, "書庫を指定して下さい。"},
      {"", LHA_ERROR_COMMAND, "コマンドを指定して下さい。"},
      {"E \"C:\\DL\\A.LZH C:\\FOLVANE\\TEMP\\", LHA_ERROR_COMMAND, "コマンドラインが正しくありません。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const lhatest::Result r = lhatest::Lha(c.command);
    EXPECT_EQ(r.code, c.code) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
  }
  EXPECT_TRUE(Work().empty());
  EXPECT_EQ(lhatest::Library::Get().Run(nullptr, nullptr, 0), LHA_ERROR_COMMAND);
}

// The output is cut to the buffer, never in the middle of a double-byte character, and
// always ends in NUL; no buffer at all is fine.
TEST_F(LhaTest, TheOutputFitsTheBuffer) {
  machine.WriteFile("C:\\DL\\A.LZH", testsupport::LzhArchive({File("A.TXT", "a")}));
  const std::string command = "E C:\\DL\\A.LZH C:\\FOLVANE\\TEMP\\";
  const std::string full = lhatest::Lha(command).output;  // "展開しました: A.TXT" ...
  std::string fullSjis;
  ASSERT_TRUE(cp932::FromUtf8(full, fullSjis));
  for (int size : {1, 2, 3, 4, 5, 12}) {
    SCOPED_TRACE(size);
    std::string buffer(static_cast<size_t>(size) + 8, '\x7F');
    EXPECT_EQ(lhatest::Library::Get().Run(command.c_str(), buffer.data(), size), LHA_OK);
    const size_t n = std::strlen(buffer.c_str());
    EXPECT_LT(n, static_cast<size_t>(size));
    EXPECT_EQ(buffer.substr(0, n), fullSjis.substr(0, n));
    EXPECT_EQ(cp932::CutLength(fullSjis, n), n);  // whole characters only
    EXPECT_EQ(buffer[static_cast<size_t>(size)], '\x7F');  // nothing written past the buffer
  }
  EXPECT_EQ(lhatest::Library::Get().Run(command.c_str(), nullptr, 100), LHA_OK);
  EXPECT_EQ(lhatest::Library::Get().Run(command.c_str(), nullptr, 0), LHA_OK);
}

// Drops to the unprivileged user nobody (the suite runs as root on CI).
bool DropToNobody() {
  return getuid() != 0 || (setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0);
}

// Lets other users reach the machine's directories down to dir (only inside the test's
// own directory: nothing above it is touched) and read its archives.
void LetOthersIn(const testsupport::TestMachine& machine, const std::string& dir) {
  const fs::path top = fs::path(machine.Root()).lexically_normal();
  for (fs::path p = fs::path(dir).lexically_normal(); p.string().rfind(top.string(), 0) == 0; p = p.parent_path())
    chmod(p.c_str(), 0755);
  chmod(machine.HostPath("C:\\DL").c_str(), 0755);
  for (const auto& e : fs::directory_iterator(machine.HostPath("C:\\DL"))) chmod(e.path().c_str(), 0644);
}

// An extraction killed in the middle of a file (here by the file-size limit of a host
// program that does not ignore SIGXFSZ) leaves nothing of it; a named temporary file
// that a killed process left is removed by the next extraction into that directory.
TEST_F(LhaTest, AKilledExtractionLeavesNoTemporaryFile) {
  machine.WriteFile("C:\\DL\\A.LZH",
                    testsupport::LzhArchive({File("SMALL.TXT", "s"), File("BIG.TXT", std::string(256 * 1024, 'x'))}));
  const pid_t pid = fork();
  if (pid == 0) {
    std::signal(SIGXFSZ, SIG_DFL);
    const rlimit limit{64 * 1024, 64 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    lhatest::Lha("E C:\\DL\\A.LZH C:\\FOLVANE\\TEMP\\");
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
  EXPECT_EQ(Work(), (std::map<std::string, std::string>{{"SMALL.TXT", "s"}}));

  // A temporary file of a process that is gone.
  std::string orphan;
  ASSERT_EQ(lhatest::InChild([&] {
              const int fd = tempfile::CreateNamed(work, 0666, orphan);
              return fd >= 0 && write(fd, "half", 4) == 4 ? 0 : 1;
            }),
            0);
  bool found = false;
  for (const auto& e : fs::directory_iterator(work)) found = found || tempfile::IsTempName(e.path().filename().string());
  ASSERT_TRUE(found);
  EXPECT_EQ(lhatest::Lha("E C:\\DL\\A.LZH C:\\FOLVANE\\TEMP\\").code, LHA_OK);
  EXPECT_FALSE(HasTempFiles(work));
  EXPECT_EQ(Work().size(), 2u);
}

// The owner's write bit is not enough to replace a file: in a directory open to all, a
// file of root that nobody may not write stays as it was (the platform's permission
// error), the other files are extracted. Root replaces a file of another user and the
// file keeps its owner and group.
TEST_F(LhaTest, AFileTheUserMayNotWriteIsNotReplaced) {
  machine.WriteFile("C:\\DL\\A.LZH", testsupport::LzhArchive({File("ROOTS.TXT", "new"), File("OTHER.TXT", "other")}));
  const std::string roots = machine.WriteFile("C:\\FOLVANE\\TEMP\\ROOTS.TXT", "root's");
  ASSERT_EQ(chmod(roots.c_str(), 0644), 0);
  LetOthersIn(machine, work);
  ASSERT_EQ(chmod(work.c_str(), 0777), 0);
  const std::string refused = "書き込めません: ROOTS.TXT (" + vberror::Text(vberror::kPermissionDenied) + ")";
  const int status = lhatest::InChild([&] {
    if (!DropToNobody()) return 50;
    const lhatest::Result r = lhatest::Lha("E C:\\DL\\A.LZH C:\\FOLVANE\\TEMP\\");
    if (r.code != LHA_ERROR_WRITE) return 10 + r.code;
    if (r.output.find(refused) == std::string::npos) return 30;
    if (!fs::exists(work + "/OTHER.TXT")) return 31;
    return HasTempFiles(work) ? 32 : 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(testsupport::TestMachine::ReadHostFile(roots), "root's");
  struct stat st {};
  ASSERT_EQ(stat(roots.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, getuid());

  if (getuid() != 0) return;  // giving a file away needs root
  ASSERT_EQ(chown(roots.c_str(), 65534, 65534), 0);
  const lhatest::Result r = lhatest::Lha("E C:\\DL\\A.LZH C:\\FOLVANE\\TEMP\\");
  EXPECT_EQ(r.code, LHA_OK) << r.output;
  EXPECT_EQ(testsupport::TestMachine::ReadHostFile(roots), "new");
  ASSERT_EQ(stat(roots.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
}

// A file is not begun when its declared size does not fit the destination's free space
// (the work area is a small file system of its own, in a mount namespace of the child);
// the files after it go on.
TEST_F(LhaTest, AFileLargerThanTheFreeSpaceIsNotBegun) {
  LzhEntry huge = File("HUGE.TXT", std::string(100, 'h'));
  huge.length = 1 << 20;
  machine.WriteFile("C:\\DL\\A.LZH", testsupport::LzhArchive({File("SMALL.TXT", "s"), huge, File("AFTER.TXT", "a")}));
  const int status = lhatest::InChild([&] {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", work.c_str(), "tmpfs", 0, "size=64k") != 0)
      return 60;  // needs root, as on CI
    const lhatest::Result r = lhatest::Lha("E C:\\DL\\A.LZH C:\\FOLVANE\\TEMP\\");
    if (!fs::exists(work + "/SMALL.TXT") || !fs::exists(work + "/AFTER.TXT")) return 32;
    return Check(r, LHA_ERROR_WRITE, "ディスクの空きが足りません: HUGE.TXT", work, "HUGE.TXT");
  });
  EXPECT_EQ(status, 0);
}

// Results: a file whose data decodes to more than the header declares is damaged (3) and
// kept nowhere; a refused name followed by a CRC error gives the CRC error; names that
// cannot be a file (".", longer than the file system allows) are refused as names (1),
// never reported as failed writes.
TEST_F(LhaTest, EachFailureGivesItsOwnResult) {
  LzhEntry longer = File("LONGER.TXT", "0123456789");
  longer.length = 5;
  LzhEntry badCrc = File("BAD.TXT", "damaged");
  badCrc.badCrc = true;
  LzhEntry dotDir = File("", "d", 2);
  dotDir.dir = "sub\xFF";
  dotDir.name = ".";
  const struct {
    const char* what;
    std::vector<LzhEntry> entries;
    int code;
    const char* message;
  } cases[] = {
      {"more data than declared", {File("A.TXT", "a"), longer, File("B.TXT", "b")}, LHA_ERROR_CORRUPT,
       "データが壊れているため展開できません: LONGER.TXT"},
      {"a refused name, then a CRC error", {File("..\\EVIL.TXT", "e"), badCrc, File("B.TXT", "b")}, LHA_ERROR_CRC,
       "CRC エラーのため展開できません: BAD.TXT"},
      {"a CRC error, then a refused name", {badCrc, File("..\\EVIL.TXT", "e"), File("B.TXT", "b")}, LHA_ERROR_CRC,
       "展開先の外"},
      {"a file named .", {File(".", "d"), File("B.TXT", "b")}, LHA_WARNING, "名前のないファイルは展開しません"},
      {"a file named . in a directory", {File("sub\\.", "d"), File("B.TXT", "b")}, LHA_WARNING,
       "名前のないファイルは展開しません"},
      {"a file named . under a directory header", {dotDir, File("B.TXT", "b")}, LHA_WARNING,
       "名前のないファイルは展開しません"},
      {"a name of 300 characters", {File(std::string(296, 'n') + ".TXT", "n", 2), File("B.TXT", "b")}, LHA_WARNING,
       "名前が長すぎるため展開しません"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(work);
    fs::create_directories(work);
    const lhatest::Result r = Extract(c.entries);
    EXPECT_EQ(r.code, c.code) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    const auto files = Work();
    EXPECT_EQ(files.count("B.TXT"), 1u) << r.output;
    EXPECT_EQ(files.count("LONGER.TXT"), 0u);
    EXPECT_EQ(files.count("BAD.TXT"), 0u);
    EXPECT_FALSE(HasTempFiles(work));
  }
}

}  // namespace

// Profile write batches: edits seen at once by every read of the process, written
// together onto the file as it is on disk, under a lock shared with other processes.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/cp932.h"
#include "platform/profile.h"
#include "platform/profile_batch.h"
#include "tests/platform/ProfileDir.h"

namespace {

namespace fs = std::filesystem;

using profiletest::J;
using profiletest::Show;

struct Op;

class ProfileBatch : public profiletest::ProfileDir {
 protected:
  // The same writes made inside a batch and one by one, each on a file of the bytes
  // start: every read after each write, and the bytes at the end, are the same.
  void ExpectBatchAsOneByOne(const std::string& start, const std::vector<Op>& ops) const;
  std::string Get(const std::string& name, const char* sec, const char* key, int size = 4096) const {
    std::string out;
    profile::GetHostProfileString(sec, key, "(none)", out, size, Path(name));
    return out;
  }
  int Write(const std::string& name, const char* sec, const char* key, const char* value) const {
    return profile::WriteHostProfileString(sec, key, value, Path(name));
  }
};

// Waits up to three seconds for what the batch's writer does meanwhile.
bool WaitFor(const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

const std::string kStart = J("; map\r\n[C:\\WORK]\r\nA.TXT=見積書\r\nB.TXT=請求書\r\n\r\n[C:\\OLD]\r\nX.TXT=古い\r\n");

// One write of a sequence: section, key (nullptr: the section), value (nullptr: remove).
struct Op {
  std::string sec, key, value;
  bool hasKey, hasValue;
};

int Apply(const Op& op, const std::string& file) {
  return profile::WriteHostProfileString(op.sec.c_str(), op.hasKey ? op.key.c_str() : nullptr,
                                         op.hasKey && op.hasValue ? op.value.c_str() : nullptr, file);
}

// The section and key names random writes choose from.
struct Names {
  std::vector<const char*> secs, keys;
};
const Names kMapNames{{"C:\\WORK", "c:\\work", "C:\\OLD", "C:\\NEW", "表"},
                      {"A.TXT", "a.txt", "B.TXT", "C.TXT", "ソ", "X.TXT"}};

// Random writes over a few sections and keys (names differing in letter case, values
// with blanks and quotes, removals of keys and sections).
std::vector<Op> RandomOps(unsigned seed, int count, const Names& names = kMapNames) {
  std::mt19937 rng(seed);
  const char* values[] = {"見積書", " 案 ", "\"案\"", "", "v", "'q'", "長い名前 1995"};
  std::vector<Op> ops;
  for (int i = 0; i < count; ++i) {
    const char* sec = names.secs[rng() % names.secs.size()];
    const char* key = names.keys[rng() % names.keys.size()];
    Op op{sec, key, values[rng() % 7], true, true};
    unsigned kind = rng() % 20;
    if (kind < 5) op.hasValue = false;
    if (kind == 3) op.hasKey = false;
    if (kind > 15) op.value = "値" + std::to_string(i);
    ops.push_back(op);
  }
  return ops;
}

// What the reads give after each write: key lists and values of the sections the
// writes touch, and the section list.
std::vector<std::string> ReadsAfterEachWrite(const std::string& file, const std::vector<Op>& ops, bool batched) {
  std::vector<std::string> reads;
  std::optional<profile::WriteBatch> batch;
  if (batched) batch.emplace();
  auto get = [&](const char* sec, const char* key) {
    std::string out;
    profile::GetHostProfileString(sec, key, "(none)", out, 4096, file);
    return out;
  };
  for (const Op& op : ops) {
    reads.push_back(std::to_string(Apply(op, file) != 0));
    for (const char* sec : {"S", "C:\\WORK", "C:\\OLD", "C:\\NEW", "表", "", "x]y"}) {
      reads.push_back(get(sec, nullptr));
      reads.push_back(get(sec, op.key.c_str()));
    }
    reads.push_back(get(nullptr, nullptr));
  }
  if (batch) reads.push_back(batch->End() && !batch->Failed() ? "ended" : "failed");
  else reads.push_back("ended");
  return reads;
}

void ProfileBatch::ExpectBatchAsOneByOne(const std::string& start, const std::vector<Op>& ops) const {
  Put("ONE.INI", start);
  Put("BATCH.INI", start);
  // Every read of the process sees the batch at once: values, key and section lists.
  EXPECT_EQ(ReadsAfterEachWrite(Path("BATCH.INI"), ops, true), ReadsAfterEachWrite(Path("ONE.INI"), ops, false));
  EXPECT_EQ(Show(Bytes("BATCH.INI")), Show(Bytes("ONE.INI")));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"BATCH.INI", "ONE.INI"}));
  profile::ClearCache();
}

TEST_F(ProfileBatch, ABatchGivesTheBytesOfTheSameWritesOneByOne) {
  // Traps: a key twice (in two spellings), a comment between keys, blanks around a
  // key, a section twice, a last line without a line break.
  const std::string starts[] = {
      kStart,
      J("[C:\\WORK]\r\nA.TXT=1\r\n;c\r\na.txt=dup\r\n  B.TXT = spaced \r\n\r\n[C:\\OLD]\r\nX.TXT=1\r\n"
        "[c:\\work]\r\nC.TXT=second section\r\n[表]\r\nX.TXT=no break"),
      "",
  };
  for (size_t start = 0; start < std::size(starts); ++start) {
    for (unsigned seed = 1; seed <= 2; ++seed) {
      SCOPED_TRACE("start " + std::to_string(start) + ", seed " + std::to_string(seed));
      ExpectBatchAsOneByOne(starts[start], RandomOps(seed * 7 + static_cast<unsigned>(start), 30));
    }
  }
}

TEST_F(ProfileBatch, KeysOfEveryKindGiveTheSameAsTheWritesOneByOne) {
  // Keys before the first header and an empty header after them, comment keys, keys
  // that start with "[", the empty name, a header whose name holds "]".
  const std::string starts[] = {
      "top=1\r\n;c=top\r\n[S]\r\n[b=1\r\n=2\r\n;c=3\r\nz=4\r\n[]\r\nk=empty header\r\n[x]y]\r\nk=5",
      "; no key\r\n[]\r\nk=1\r\n[S]\r\n;c=1\r\n",
      "k=only\r\n",
      "",
  };
  const Names names{{"", "S", "x]y", "s"}, {";c", "[b", "", "z", "k", "top", "[B"}};
  for (size_t start = 0; start < std::size(starts); ++start) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
      SCOPED_TRACE("start " + std::to_string(start) + ", seed " + std::to_string(seed));
      ExpectBatchAsOneByOne(starts[start], RandomOps(seed * 11 + static_cast<unsigned>(start), 40, names));
    }
  }
  // Once the last key before the first header is gone, the empty header names the section.
  Put("L.INI", "k=1\r\n[]\r\nk=2\r\n");
  profile::WriteBatch batch;
  ASSERT_NE(Write("L.INI", "", "k", nullptr), 0);
  EXPECT_EQ(Get("L.INI", "", "k"), "2");
}

TEST_F(ProfileBatch, EditsKeptAsideGiveTheSameBytesAndReads) {
  auto set = [](const char* sec, const char* key, const char* value) { return Op{sec, key, value, true, true}; };
  auto del = [](const char* sec, const char* key) { return Op{sec, key, "", true, false}; };
  auto drop = [](const char* sec) { return Op{sec, "", "", false, false}; };
  struct Case {
    const char* what;
    std::string start;
    std::vector<Op> ops;
    std::vector<std::pair<const char*, const char*>> reads;  // key of [S] -> value
  } cases[] = {
      {"keys added after a last line without a break", "[S]\r\nx=1", {set("S", "y", "2"), set("S", "z", "3")},
       {{"y", "2"}, {"z", "3"}}},
      {"the last line replaced and removed after keys were added", "[S]\r\nx=1",
       {set("S", "y", "2"), set("S", "x", "9"), del("S", "x"), set("s", "Y", "4")}, {{"x", "(none)"}, {"y", "4"}}},
      {"a key given twice: removing the first shows the second", "[S]\r\nk=1\r\nK=2\r\n",
       {del("S", "k"), set("S", "j", "3")}, {{"k", "2"}, {"j", "3"}}},
      {"new keys follow the last key left", "[S]\r\na=1\r\n;c\r\nb=2\r\n;d\r\n",
       {del("S", "b"), set("S", "x", "1"), set("S", "y", "2")}, {{"b", "(none)"}, {"x", "1"}}},
      {"the key they follow removed after they were added", "[S]\r\na=1\r\n;c\r\nb=2\r\n;d\r\n",
       {set("S", "x", "1"), del("S", "b"), set("S", "y", "2"), del("S", "x"), del("S", "y"), set("S", "z", "3")},
       {{"z", "3"}, {"x", "(none)"}}},
      {"a section without keys", "[S]\r\n;c\r\n\r\n[T]\r\n", {set("S", "x", "1"), set("S", "y", "\"q\"")},
       {{"x", "1"}, {"y", "\"q\""}}},
      {"removed, then written again", "[S]\r\n a = 1 \r\nb=2\r\n",
       {set("S", "a", "1"), del("S", "a"), set("S", "A", "2"), set("S", "a", "3")}, {{"a", "3"}}},
      {"a section given twice", "[S]\r\na=1\r\n[s]\r\nb=2\r\n", {set("S", "b", "3"), del("S", "a"), set("S", "c", "4")},
       {{"b", "3"}, {"c", "4"}, {"a", "(none)"}}},
      // New sections go to the end of the file, after the keys kept aside.
      {"a new section after a last line without a break", "[S]\r\nx=1", {set("T", "a", "1")}, {{"x", "1"}}},
      {"new sections after a last line without a break, and keys", "[S]\r\nx=1",
       {set("T", "a", "1"), set("S", "y", "2"), set("t", "b", "3"), set("U", "c", "4"), set("S", "z", "5")},
       {{"x", "1"}, {"y", "2"}, {"z", "5"}}},
      {"a new section after keys added to the last section", "[S]\r\nx=1\r\n",
       {set("S", "y", "2"), set("T", "a", "1"), set("S", "z", "3")}, {{"y", "2"}, {"z", "3"}}},
      {"a new section after the last line was removed", "[S]\r\nx=1\r\ny=2",
       {del("S", "y"), set("T", "a", "1"), set("S", "w", "3")}, {{"y", "(none)"}, {"w", "3"}}},
      {"a new section after a blank last line", "[S]\r\nx=1\r\n\r\n", {set("T", "a", "1"), set("S", "y", "2")},
       {{"y", "2"}}},
      {"new sections in an empty file", "", {set("T", "a", "1"), set("S", "b", "2"), set("T", "c", "3")}, {{"b", "2"}}},
      {"a new section removed again", "[S]\r\nx=1\r\n",
       {set("T", "a", "1"), set("S", "y", "2"), drop("T"), set("S", "z", "3"), set("T", "b", "4")},
       {{"y", "2"}, {"z", "3"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Put("ONE.INI", c.start);
    Put("BATCH.INI", c.start);
    EXPECT_EQ(ReadsAfterEachWrite(Path("BATCH.INI"), c.ops, true), ReadsAfterEachWrite(Path("ONE.INI"), c.ops, false));
    EXPECT_EQ(Show(Bytes("BATCH.INI")), Show(Bytes("ONE.INI")));
    {
      profile::WriteBatch batch;
      Put("BATCH.INI", c.start);
      for (const Op& op : c.ops) EXPECT_NE(Apply(op, Path("BATCH.INI")), 0);
      EXPECT_EQ(Bytes("BATCH.INI"), c.start);  // nothing on disk before the end
      for (const auto& [key, value] : c.reads) EXPECT_EQ(Get("BATCH.INI", "S", key), value) << key;
    }
    profile::ClearCache();
  }
}

TEST_F(ProfileBatch, AFileTheBatchCreatesAppearsAtTheEnd) {
  profile::WriteBatch batch;
  ASSERT_NE(Write("NEW.INI", "表", "ソ", "能"), 0);
  EXPECT_EQ(Get("NEW.INI", "表", "ソ"), "能");
  EXPECT_FALSE(fs::exists(Path("NEW.INI")));
  ASSERT_NE(Write("NEW.INI", "表", "ソ", nullptr), 0);  // removed again before it was written
  ASSERT_NE(Write("NEW.INI", "表", "ツ", "x"), 0);
  EXPECT_EQ(Get("NEW.INI", "表", nullptr), std::string("ツ\0", 4));
  EXPECT_TRUE(batch.End());
  EXPECT_EQ(Bytes("NEW.INI"), J("[表]\r\nツ=x\r\n"));
  EXPECT_EQ(Get("NEW.INI", "表", "ツ"), "x");
  profile::ClearCache();
  EXPECT_EQ(Get("NEW.INI", "表", "ツ"), "x");
  EXPECT_EQ(Get("NEW.INI", "表", "ソ"), "(none)");
}

// The batches' clock in a test: it stands still until the test moves it, and a move
// wakes the batch's writer, which then looks at what has fallen due.
class TestBatchClock {
 public:
  TestBatchClock() {
    now_ = 1000000;
    profile::detail::SetBatchClock(&Now);
  }
  ~TestBatchClock() { profile::detail::SetBatchClock(nullptr); }
  TestBatchClock(const TestBatchClock&) = delete;
  TestBatchClock& operator=(const TestBatchClock&) = delete;
  void Advance(int ms) {
    now_ += ms;
    profile::detail::WakeWriter();
  }
  int Ms() const { return static_cast<int>(now_ - 1000000); }

 private:
  static profile::detail::Clock::time_point Now() {
    return profile::detail::Clock::time_point(std::chrono::milliseconds(now_.load()));
  }
  static inline std::atomic<long long> now_{0};
};

// The writer has written `count` edits of the file in all (a bound far beyond any
// deadline only for a writer that never writes them).
bool Written(const std::string& path, unsigned long long count) {
  return profile::detail::WaitUntilWritten(path, count, std::chrono::seconds(20));
}

TEST_F(ProfileBatch, AnEditIsOnDiskWithinHalfASecondAlsoWhileEditsKeepArriving) {
  // One edit every 100 ms of the batch clock, without a pause: the deadline counts from
  // the oldest edit not yet written, so the stream never puts the writing off.
  Put("M.INI", kStart);
  TestBatchClock clock;
  profile::WriteBatch batch;
  const std::string path = Path("M.INI");
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE("edit " + std::to_string(i) + " at " + std::to_string(clock.Ms()) + " ms");
    ASSERT_NE(Write("M.INI", "C:\\NEW", ("F" + std::to_string(i)).c_str(), "x"), 0);
    // Every edit made half a second ago or earlier is on disk.
    const int old = clock.Ms() >= 500 ? (clock.Ms() - 500) / 100 + 1 : 0;
    ASSERT_TRUE(Written(path, static_cast<unsigned long long>(old)));
    const std::string disk = Bytes("M.INI");
    for (int j = 0; j < old; ++j) EXPECT_NE(disk.find("F" + std::to_string(j) + "=x\r\n"), std::string::npos) << j;
    // Nothing is written before its deadline: not through at once, not by the writer.
    if (clock.Ms() < 250) {
      EXPECT_EQ(disk, kStart);
    }
    clock.Advance(100);
  }
  EXPECT_TRUE(batch.End());
  EXPECT_NE(Bytes("M.INI").find("F15=x\r\n"), std::string::npos);
}

TEST_F(ProfileBatch, AWholeFileReplaceDropsTheBatchsOlderEdits) {
  const std::string whole = J("[C:\\WORK]\r\nA.TXT=置き換え\r\n");
  struct Case {
    const char* what;
    bool someWritten;  // the writer has written some of the older edits already
  } cases[] = {{"older edits all pending", false}, {"some older edits written, others pending", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put("R.INI", kStart);
    TestBatchClock clock;
    profile::WriteBatch batch;
    ASSERT_NE(Write("R.INI", "C:\\WORK", "A.TXT", "古い編集"), 0);
    if (c.someWritten) {
      clock.Advance(300);
      ASSERT_TRUE(Written(Path("R.INI"), 1));
      profile::ClearCache();
      ASSERT_EQ(Get("R.INI", "C:\\WORK", "A.TXT"), "古い編集");
    }
    ASSERT_NE(Write("R.INI", "C:\\WORK", "B.TXT", nullptr), 0);
    ASSERT_NE(Write("R.INI", "C:\\OLD", nullptr, nullptr), 0);
    ASSERT_NE(Write("R.INI", "C:\\NEW", "N.TXT", "x"), 0);
    ASSERT_TRUE(profile::ReplaceHostFile(Path("R.INI"), whole));
    EXPECT_EQ(Bytes("R.INI"), whole);
    EXPECT_EQ(Get("R.INI", "C:\\WORK", "A.TXT"), "置き換え");
    EXPECT_EQ(Get("R.INI", "C:\\NEW", "N.TXT"), "(none)");
    // An edit made after the replace is written onto it; the older ones never are.
    ASSERT_NE(Write("R.INI", "C:\\WORK", "C.TXT", "後"), 0);
    clock.Advance(300);
    EXPECT_TRUE(batch.End());
    EXPECT_EQ(Show(Bytes("R.INI")), Show(J("[C:\\WORK]\r\nA.TXT=置き換え\r\nC.TXT=後\r\n")));
    profile::ClearCache();
  }
}

TEST_F(ProfileBatch, ReadsAndWritesGoOnWhileTheWriterWaitsForTheDisk) {
  Put("W.INI", kStart);
  // Another program holds the directory's lock, so the writer's replace waits for it.
  const int dir = open(Path(".").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(dir, 0);
  ASSERT_EQ(flock(dir, LOCK_EX), 0);
  TestBatchClock clock;
  profile::WriteBatch batch;
  // The writes come from another thread, so that this one can always let the lock go.
  auto work = std::async(std::launch::async, [&] {
    bool ok = true;
    for (int i = 0; i < 256; ++i) ok = ok && Write("W.INI", "C:\\NEW", ("F" + std::to_string(i)).c_str(), "x") != 0;
    clock.Advance(300);  // the edits fall due: the writer goes for the lock
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the writer is waiting by now
    ok = ok && Write("W.INI", "C:\\NEW", "MORE", "y") != 0;
    return ok && Get("W.INI", "C:\\NEW", "F0") == "x" && Get("W.INI", "C:\\NEW", "MORE") == "y" &&
           Get("W.INI", "C:\\WORK", "A.TXT") == "見積書";
  });
  EXPECT_EQ(work.wait_for(std::chrono::seconds(3)), std::future_status::ready);
  EXPECT_EQ(Bytes("W.INI"), kStart);
  close(dir);  // the lock goes
  EXPECT_TRUE(work.get());
  EXPECT_TRUE(batch.End());
  const std::string disk = Bytes("W.INI");
  EXPECT_NE(disk.find("F255=x\r\n"), std::string::npos);
  EXPECT_NE(disk.find("MORE=y\r\n"), std::string::npos);
}

TEST_F(ProfileBatch, AnotherProgramsChangeDuringTheBatchIsKept) {
  struct Case {
    const char* what;
    bool rename;  // replaced by renaming a new file over it, else rewritten in place
  } cases[] = {{"rewritten in place", false}, {"renamed over", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Put("K.INI", kStart);
    profile::WriteBatch batch;
    ASSERT_NE(Write("K.INI", "C:\\WORK", "C.TXT", "ours 1"), 0);
    ASSERT_NE(Write("K.INI", "C:\\WORK", "A.TXT", nullptr), 0);
    // Another program adds a key and changes one we do not touch.
    std::string theirs = kStart;
    theirs.replace(theirs.find(J("X.TXT=古い")), J("X.TXT=古い").size(), J("X.TXT=新しい\r\nY.TXT=他"));
    if (c.rename) {
      Put("OTHER.TMP", theirs);
      fs::rename(Path("OTHER.TMP"), Path("K.INI"));
    } else {
      int fd = open(Path("K.INI").c_str(), O_WRONLY | O_TRUNC);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(write(fd, theirs.data(), theirs.size()), static_cast<ssize_t>(theirs.size()));
      close(fd);
    }
    ASSERT_NE(Write("K.INI", "C:\\WORK", "D.TXT", "ours 2"), 0);
    EXPECT_EQ(Get("K.INI", "C:\\OLD", "Y.TXT"), "他");  // the read sees theirs and ours
    EXPECT_EQ(Get("K.INI", "C:\\WORK", "C.TXT"), "ours 1");
    EXPECT_TRUE(batch.End());
    profile::ClearCache();
    EXPECT_EQ(Get("K.INI", "C:\\OLD", "X.TXT"), "新しい");
    EXPECT_EQ(Get("K.INI", "C:\\OLD", "Y.TXT"), "他");
    EXPECT_EQ(Get("K.INI", "C:\\WORK", nullptr), std::string("B.TXT\0C.TXT\0D.TXT\0", 18));
    EXPECT_EQ(Get("K.INI", "C:\\WORK", "D.TXT"), "ours 2");
  }
}

// Runs body in a child process; returns its exit status (-1 when it did not exit).
template <class Body>
int InChild(Body body) {
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST_F(ProfileBatch, ProcessesWritingOneMapAtOnceLoseNothing) {
  Put("P.INI", kStart);
  constexpr int kKeys = 400;
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  // Two processes in batches and one writing key by key, all started at once.
  std::vector<pid_t> children;
  for (int who = 0; who < 3; ++who) {
    pid_t pid = fork();
    if (pid == 0) {
      close(go[1]);
      char c;
      if (read(go[0], &c, 1) != 0) _exit(2);  // wait until the pipe closes
      int failures = 0;
      const std::string prefix = "P" + std::to_string(who) + "_";
      const std::string file = Path("P.INI");
      if (who < 2) {
        profile::WriteBatch batch;
        for (int i = 0; i < kKeys; ++i)
          failures += profile::WriteHostProfileString("C:\\WORK", (prefix + std::to_string(i)).c_str(), "x", file) == 0;
        failures += !batch.End();
      } else {
        for (int i = 0; i < kKeys / 10; ++i)
          failures += profile::WriteHostProfileString("C:\\OLD", (prefix + std::to_string(i)).c_str(), "y", file) == 0;
      }
      _exit(failures == 0 ? 0 : 1);
    }
    ASSERT_GT(pid, 0);
    children.push_back(pid);
  }
  close(go[0]);
  close(go[1]);
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  profile::ClearCache();
  for (int who = 0; who < 3; ++who) {
    int keys = who < 2 ? kKeys : kKeys / 10;
    for (int i = 0; i < keys; ++i) {
      std::string key = "P" + std::to_string(who) + "_" + std::to_string(i);
      ASSERT_EQ(Get("P.INI", who < 2 ? "C:\\WORK" : "C:\\OLD", key.c_str()), who < 2 ? "x" : "y") << key;
    }
  }
  EXPECT_EQ(Get("P.INI", "C:\\OLD", "X.TXT"), "古い");
  EXPECT_EQ(Entries(), std::vector<std::string>{"P.INI"});
}

// A file-size limit smaller than the file makes every replace fail.
class SizeLimit {
 public:
  explicit SizeLimit(rlim_t bytes) {
    signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit small = saved_;
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~SizeLimit() { Lift(); }
  void Lift() {
    if (!lifted_) setrlimit(RLIMIT_FSIZE, &saved_);
    lifted_ = true;
  }

 private:
  rlimit saved_{};
  bool lifted_ = false;
};

// A whole-file replace that fails gives nothing of its own, and takes nothing away: the
// batch's older edits, which their writers were told had succeeded, are still seen and
// are written at the batch's end.
TEST_F(ProfileBatch, AFailedWholeFileReplaceKeepsTheBatchsOlderEdits) {
  Put("K.INI", kStart);
  TestBatchClock clock;
  profile::WriteBatch batch;
  ASSERT_NE(Write("K.INI", "C:\\WORK", "B.TXT", "残す編集"), 0);
  {
    SizeLimit limit(16);
    EXPECT_FALSE(profile::ReplaceHostFile(Path("K.INI"), J("[C:\\WORK]\r\nA.TXT=置き換え\r\n")));
  }
  EXPECT_EQ(Bytes("K.INI"), kStart);
  EXPECT_EQ(Entries(), std::vector<std::string>{"K.INI"});  // no temporary file left
  EXPECT_EQ(Get("K.INI", "C:\\WORK", "B.TXT"), "残す編集");
  EXPECT_TRUE(batch.End());
  profile::ClearCache();
  EXPECT_EQ(Get("K.INI", "C:\\WORK", "B.TXT"), "残す編集");
  EXPECT_EQ(Get("K.INI", "C:\\WORK", "A.TXT"), "見積書");
}

TEST_F(ProfileBatch, AFailedReplaceIsReportedOnceAndKeepsTheOldFile) {
  struct Case {
    const char* what;
    int edits;
    bool liftBeforeEnd;  // the limit is gone when the batch ends
    bool endReports;   // End() is the first to report (else a replace falls due inside the
                       // batch and fails)
    bool written;      // the edits are on disk at the end
  } cases[] = {
      {"only the final replace fails", 3, false, true, false},
      {"a replace inside the batch fails, the final one too", 300, false, false, false},
      {"a replace inside the batch fails, the final one succeeds", 300, true, false, true},
  };
  // Where the edits fall due inside the batch (the batch clock moves past their deadline)
  // the writer replaces the file while the batch is open; the first write after its
  // failure reports it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Put("F.INI", kStart);
    EXPECT_EQ(Get("F.INI", "C:\\WORK", "A.TXT"), "見積書");
    int zeros = 0;
    TestBatchClock clock;
    profile::WriteBatch batch;
    {
      SizeLimit limit(40);
      for (int i = 0; i < c.edits; ++i) zeros += Write("F.INI", "C:\\WORK", ("N" + std::to_string(i)).c_str(), "x") == 0;
      if (!c.endReports) {
        clock.Advance(300);
        ASSERT_TRUE(WaitFor([&] { return batch.Failed(); }));
        zeros += Write("F.INI", "C:\\WORK", ("N" + std::to_string(c.edits - 1)).c_str(), "y") == 0;
      }
      EXPECT_EQ(Bytes("F.INI"), kStart);
      EXPECT_EQ(Get("F.INI", "C:\\WORK", "N0"), "x");  // still pending, still seen
      if (c.liftBeforeEnd) limit.Lift();
      EXPECT_EQ(batch.End(), !c.endReports);
    }
    EXPECT_EQ(zeros, c.endReports ? 0 : 1);  // once per batch
    EXPECT_TRUE(batch.End());                // ended: nothing more to report
    EXPECT_TRUE(batch.Failed());
    EXPECT_EQ(Entries(), std::vector<std::string>{"F.INI"});  // no temporary file left
    if (c.written) {
      EXPECT_EQ(Get("F.INI", "C:\\WORK", ("N" + std::to_string(c.edits - 1)).c_str()), "y");
      profile::ClearCache();
      EXPECT_EQ(Get("F.INI", "C:\\WORK", ("N" + std::to_string(c.edits - 1)).c_str()), "y");
    } else {
      EXPECT_EQ(Bytes("F.INI"), kStart);
      EXPECT_EQ(Get("F.INI", "C:\\WORK", "N0"), "(none)");  // the cache shows the file as it is
    }
    profile::ClearCache();
  }
}

TEST_F(ProfileBatch, WritesRefusedInsideABatchAreReportedOnce) {
  Put("R.INI", kStart);
  chmod(Path("R.INI").c_str(), 0444);  // read-only
  profile::WriteBatch batch;
  EXPECT_EQ(Write("R.INI", "C:\\WORK", "A.TXT", "1"), 0);
  EXPECT_NE(Write("R.INI", "C:\\WORK", "B.TXT", "2"), 0);
  EXPECT_EQ(Write("R.INI", "C:\\WORK", "k=", "v"), 0);  // a bad argument is refused each time
  EXPECT_TRUE(batch.End());
  EXPECT_TRUE(batch.Failed());
  EXPECT_EQ(Bytes("R.INI"), kStart);
}

TEST_F(ProfileBatch, NestedBatchesWriteAtEachEnd) {
  Put("N.INI", kStart);
  profile::WriteBatch outer;
  ASSERT_NE(Write("N.INI", "C:\\WORK", "O1", "1"), 0);
  {
    profile::WriteBatch inner;
    ASSERT_NE(Write("N.INI", "C:\\WORK", "I1", "1"), 0);
    EXPECT_EQ(Bytes("N.INI"), kStart);
  }  // the inner end writes everything pending
  std::string after = Bytes("N.INI");
  EXPECT_NE(after.find("O1=1"), std::string::npos);
  EXPECT_NE(after.find("I1=1"), std::string::npos);
  ASSERT_NE(Write("N.INI", "C:\\WORK", "O2", "2"), 0);  // still batched
  EXPECT_EQ(Bytes("N.INI"), after);
  EXPECT_EQ(Get("N.INI", "C:\\WORK", "O2"), "2");
  EXPECT_TRUE(outer.End());
  EXPECT_NE(Bytes("N.INI").find("O2=2"), std::string::npos);
  // After the outermost end, writes go through at once again.
  ASSERT_NE(Write("N.INI", "C:\\WORK", "O3", "3"), 0);
  EXPECT_NE(Bytes("N.INI").find("O3=3"), std::string::npos);
}

TEST_F(ProfileBatch, AProcessKilledInsideABatchLeavesAnIntactFile) {
  const std::string start = "[S]\r\n";
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    Put("X.INI", start);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    if (pid == 0) {
      close(ready[0]);
      profile::WriteBatch batch;
      const std::string value(200, 'v');
      bool told = false;
      for (int i = 0;; ++i) {
        profile::WriteHostProfileString("S", ("K" + std::to_string(i)).c_str(), value.c_str(), Path("X.INI"));
        struct stat st;
        if (!told && i >= 600 && stat(Path("X.INI").c_str(), &st) == 0 && st.st_size > 5000) {
          (void)!write(ready[1], "r", 1);  // the writer has replaced the file
          told = true;
        }
      }
    }
    close(ready[1]);
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(20 * run));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    // The file holds the first keys in order, each line whole.
    std::string disk = Bytes("X.INI");
    ASSERT_EQ(disk.compare(0, start.size(), start), 0);
    size_t pos = start.size();
    int keys = 0;
    const std::string value(200, 'v');
    while (pos < disk.size()) {
      std::string line = "K" + std::to_string(keys) + "=" + value + "\r\n";
      ASSERT_EQ(disk.compare(pos, line.size(), line), 0) << "at key " << keys;
      pos += line.size();
      ++keys;
    }
    EXPECT_GE(keys, 256);
  }
}

}  // namespace

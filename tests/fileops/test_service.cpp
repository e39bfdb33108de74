// The file-operation service under its two interfaces, and the windows' side of it: what
// is asked, reported and told changed, in which order, and when the windows are read.
#include "fileops/service.h"

#include <chrono>
#include <filesystem>

#include "fileops/copymove.h"
#include "tests/fileops/FileOpsFixture.h"

namespace {

using fileopstest::FileOpsTest;

// Answers from a script and writes down every call in order.
struct Recorder : fileops::OperationQuestions, fileops::OperationChanges {
  std::vector<bool> answers;
  std::vector<std::string> log;
  bool Ask(const std::string& question) override {
    log.push_back("ask " + question);
    const bool yes = !answers.empty() && answers.front();
    if (!answers.empty()) answers.erase(answers.begin());
    return yes;
  }
  void ReportError(int number) override { log.push_back("error " + std::to_string(number)); }
  void ReportWriteFailure() override { log.push_back("write failure"); }
  void Changed(const std::vector<std::string>& dirs) override {
    std::string line = "changed";
    for (const auto& d : dirs) line += " " + d;
    log.push_back(line);
  }
  void Ended(bool failed) override { log.push_back(failed ? "ended failed" : "ended"); }
};

TEST_F(FileOpsTest, ServiceAsksReportsAndTellsTheChangedDirectoriesInOrder) {
  Put("C:\\A\\A.TXT", "a");
  Put("C:\\A\\B.TXT", "b");
  Put("C:\\B\\B.TXT", "old");
  SetLongName("C:\\A", "A.TXT", "見積書");
  Recorder r;
  r.answers = {false};
  fileops::FileOperation op;
  op.kind = fileops::OperationKind::kCopy;
  op.sourceDirectory = "C:\\A";
  op.names = {"A.TXT", "B.TXT", "GONE.TXT"};
  op.target = "C:\\B";
  EXPECT_EQ(fileops::RunFileOperation(op, r, r), 1);
  // The map of drive C: is the settings file: its directory changed with the target.
  const std::vector<std::string> expected = {
      "changed C:\\B\\ C:\\FOLVANE\\",
      std::string("ask ") + fileops::kAskOverwriteCopy,
      "error 53",
      "ended",
  };
  EXPECT_EQ(r.log, expected);
  EXPECT_EQ(Entry("C:\\B", "A.TXT"), "見積書");
  EXPECT_EQ(Bytes("C:\\B\\B.TXT"), "old");
  EXPECT_EQ(boxes.Count(), 0u);  // the service shows nothing itself

  r.log.clear();
  r.answers = {true, false};
  op.kind = fileops::OperationKind::kDelete;
  op.sourceDirectory = "C:\\B\\";
  op.names = {"A.TXT", "B.TXT"};
  EXPECT_EQ(fileops::RunFileOperation(op, r, r), 1);
  const std::vector<std::string> deleted = {
      std::string("ask C:\\B\\A.TXT") + fileops::kAskDelete,
      std::string("ask C:\\B\\B.TXT") + fileops::kAskDelete,
      "changed C:\\B\\ C:\\FOLVANE\\",
      "ended",
  };
  EXPECT_EQ(r.log, deleted);
  EXPECT_FALSE(Exists("C:\\B\\A.TXT"));
  EXPECT_EQ(Entry("C:\\B", "A.TXT"), "*");
}

// With refreshes deferred (the clock stands still), the overwrite question for the third
// file comes after the windows were read again for the second one.
TEST_F(FileOpsTest, AQuestionComesAfterTheRefreshThatIsDue) {
  for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) Put(std::string("C:\\A\\") + name, name);
  Put("C:\\B\\C.TXT", "old");
  auto* window = AddWindow(app::Kind::File, "C:\\B", {});
  app::SetRefreshClock([] { return std::chrono::steady_clock::time_point{}; });
  int refreshesAtQuestion = -1;
  winapi::MsgBoxHandler previous = winapi::SetMsgBoxHandler([&](const std::string&, int, const std::string&) {
    refreshesAtQuestion = window->refreshes;
    return winapi::IDYES;
  });
  fileops::FileOperation op;
  op.sourceDirectory = "C:\\A\\";
  op.names = {"A.TXT", "B.TXT", "C.TXT"};
  op.target = "C:\\B\\";
  fileops::RunWithWindows(op);
  winapi::SetMsgBoxHandler(previous);
  app::SetRefreshClock({});
  EXPECT_EQ(refreshesAtQuestion, 2);
  EXPECT_EQ(Bytes("C:\\B\\C.TXT"), "C.TXT");
}

// A batch whose map writes failed has the windows read again after its end, also when no
// refresh was due then (each refresh ran at once: the clock moves a second per look).
TEST_F(FileOpsTest, AFailedBatchReadsTheWindowsAgainAtItsEnd) {
  for (const char* name : {"A.TXT", "B.TXT"}) Put(std::string("C:\\A\\") + name, name);
  machine.MakeDir("C:\\B");
  std::filesystem::remove(machine.HostPath(opstest::kSettings));
  std::filesystem::create_directory(machine.HostPath(opstest::kSettings));
  auto* window = AddWindow(app::Kind::File, "C:\\B", {});
  std::chrono::steady_clock::time_point now{};
  app::SetRefreshClock([&] { return now += std::chrono::seconds(1); });
  boxes.AcceptAny();
  fileops::FileOperation op;
  op.sourceDirectory = "C:\\A\\";
  op.names = {"A.TXT", "B.TXT"};
  op.target = "C:\\B\\";
  fileops::RunWithWindows(op);
  app::SetRefreshClock({});
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "データの書き込みに失敗しました");
  EXPECT_EQ(window->refreshes, 3);
  EXPECT_TRUE(Exists("C:\\B\\B.TXT"));
}

}  // namespace

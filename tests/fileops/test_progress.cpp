// The progress window of long copies, moves and deletes: it opens once the operation has
// run for a second by its clock, shows the file under its long name, and its ｷｬﾝｾﾙ stops
// the operation after the current file, or inside the data of a large one, with nothing
// of that file left; while it runs the program's windows take no command.
//
// The user acts while the operation runs: each time the operation lets pending messages
// through, the test's user looks at the windows and clicks or types.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "fileops/copymove.h"
#include "fileops/frmProgress.h"
#include "fileops/progress.h"
#include "tests/fileops/FileOpsFixture.h"

namespace {

using fileops::OperationKind;
using fileopstest::FileOpsTest;
using fileopstest::ListWindow;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kLarge = 3 << 20;  // a file the data copy takes in three parts
const std::string kA(4096, 'a');

// The open progress window, or nullptr.
fileops::frmProgress* OpenProgressWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* p = qobject_cast<fileops::frmProgress*>(w); p && p->isVisible()) return p;
  return nullptr;
}

std::string Text(const QLabel* label) { return label->text().toStdString(); }

// The user: act runs each time pending messages are let through, until it returns true.
class User {
 public:
  explicit User(std::function<bool()> act) : act_(std::move(act)) { Arm(); }
  bool Done() const { return done_; }

 private:
  void Arm() {
    QMetaObject::invokeMethod(&anchor_, [this] { (done_ = act_()) || (Arm(), false); }, Qt::QueuedConnection);
  }
  std::function<bool()> act_;
  QObject anchor_;  // its end drops a call not yet made
  bool done_ = false;
};

class ProgressTest : public FileOpsTest {
 protected:
  void SetUp() override {
    FileOpsTest::SetUp();
    Put("C:\\A\\A.TXT", kA);
    Put("C:\\A\\B.TXT", "b");
    Put("C:\\A\\C.DAT", std::string(kLarge, 'c'));
    Put("C:\\A\\D.TXT", "d");
    machine.MakeDir("C:\\B");
    SetLongName("C:\\A", "A.TXT", "見積書");
    SetLongName("C:\\A", "B.TXT", "請求書");
    SetLongName("C:\\A", "C.DAT", "大きな図面");
    SetLongName("C:\\A", "D.TXT", "納品書");
    source = AddWindow(app::Kind::File, "C:\\A", {});
    target = AddWindow(app::Kind::File, "C:\\B", {});
  }
  void TearDown() override {
    fileops::SetProgressClock({});
    FileOpsTest::TearDown();
  }

  // The clock reads the operation's start first, then `after` later, `step` more at
  // each further reading.
  void SetClock(std::chrono::milliseconds after, std::chrono::milliseconds step) {
    fileops::SetProgressClock([after, step, reads = 0]() mutable {
      const Clock::time_point start{};
      return reads++ == 0 ? start : start + after + step * (reads - 2);
    });
  }

  int Run(OperationKind kind) {
    fileops::FileOperation op;
    op.kind = kind;
    op.sourceDirectory = "C:\\A";
    op.target = "C:\\B";
    op.names = {"A.TXT", "B.TXT", "C.DAT", "D.TXT"};
    return fileops::RunWithWindows(op);
  }

  std::set<std::string> Host(const std::string& dos) const {
    return testsupport::TestMachine::HostNames(machine.HostPath(dos));
  }

  ListWindow* source = nullptr;
  ListWindow* target = nullptr;
};

// Shown records every progress window that opened.
struct ShowRecorder : QObject {
  ShowRecorder() { qApp->installEventFilter(this); }
  ~ShowRecorder() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show && qobject_cast<fileops::frmProgress*>(o)) ++shown;
    return false;
  }
  int shown = 0;
};

TEST_F(ProgressTest, OpensOnlyOnceTheOperationHasRunForASecond) {
  struct Case {
    std::chrono::milliseconds after;
    bool opens;
  } cases[] = {{0ms, false}, {999ms, false}, {1000ms, true}, {5000ms, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after.count());
    std::filesystem::remove_all(machine.HostPath("C:\\B"));
    machine.MakeDir("C:\\B");
    SetClock(c.after, 0ms);
    ShowRecorder recorder;
    std::string firstFile;
    User user([&] {
      fileops::frmProgress* w = OpenProgressWindow();
      if (w) firstFile = Text(w->lblFile);
      return w != nullptr;
    });
    EXPECT_EQ(Run(OperationKind::kCopy), 4);
    EXPECT_EQ(recorder.shown, c.opens ? 1 : 0);
    EXPECT_EQ(firstFile, c.opens ? "見積書" : "");
    EXPECT_EQ(OpenProgressWindow(), nullptr);  // closed at the end
    EXPECT_EQ(Entry("C:\\B", "C.DAT"), "大きな図面");
  }
}

// Cancel while the large third file is under way (its data, or for a delete its turn):
// the first two are done with their long names, nothing of the third is left in the
// target (no file, no temporary), the fourth is not begun; the windows are read once,
// at the end. The bytes count the whole list also when the window opens after the
// first file has gone (the move whose second file replaces one that is there: the
// question comes once the first file's removal has run; the window opens at the third).
TEST_F(ProgressTest, CancelKeepsTheFinishedFilesAndLeavesNothingOfTheCurrentOne) {
  enum class How { kClick, kEsc, kCloseBox };
  struct Case {
    OperationKind kind;
    How how;
    std::chrono::milliseconds after = 1000ms, step = 100ms;
    bool replaceB = false;
  } cases[] = {{OperationKind::kCopy, How::kClick},
               {OperationKind::kMove, How::kEsc},
               {OperationKind::kMove, How::kClick, 0ms, 250ms, true},
               {OperationKind::kCopy, How::kCloseBox},
               {OperationKind::kDelete, How::kClick}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind) * 10 + static_cast<int>(c.how));
    SetClock(c.after, c.step);
    if (c.kind == OperationKind::kDelete) boxes.Answer(winapi::IDYES).Answer(winapi::IDYES);
    if (c.replaceB) {
      Put("C:\\B\\B.TXT", "old");
      boxes.Answer(winapi::IDYES);
    }
    std::string shownFile, shownCount;
    int sourceAtOpen = -1, targetAtOpen = -1;
    User user([&] {
      fileops::frmProgress* w = OpenProgressWindow();
      if (!w) return false;
      if (sourceAtOpen < 0) std::tie(sourceAtOpen, targetAtOpen) = std::pair(source->refreshes, target->refreshes);
      // For a copy or move the third file's data is under way.
      if (w->Shown().name != "C.DAT" || (c.kind != OperationKind::kDelete && w->Shown().bytesDone <= 4097)) return false;
      shownFile = Text(w->lblFile);
      shownCount = Text(w->lblCount);
      switch (c.how) {
        case How::kClick: QTest::mouseClick(w->cmdCancel, Qt::LeftButton); break;
        case How::kEsc: QTest::keyClick(w, Qt::Key_Escape); break;
        case How::kCloseBox: w->close(); break;
      }
      return true;
    });
    const int done = Run(c.kind);
    ASSERT_TRUE(user.Done());
    EXPECT_EQ(done, 2);
    EXPECT_EQ(shownFile, "大きな図面");
    EXPECT_EQ(shownCount, c.kind == OperationKind::kDelete ? "2 / 4 ファイル" : "2 / 4 ファイル　1,029 / 3,077 KB");
    ASSERT_GE(sourceAtOpen, 0);
    EXPECT_EQ(source->refreshes - sourceAtOpen, 1);
    EXPECT_EQ(target->refreshes - targetAtOpen, 1);
    EXPECT_EQ(OpenProgressWindow(), nullptr);
    const std::set<std::string> both{"A.TXT", "B.TXT"}, rest{"C.DAT", "D.TXT"};
    switch (c.kind) {
      case OperationKind::kCopy:
        EXPECT_EQ(Host("C:\\B"), both);
        EXPECT_EQ(Host("C:\\A"), (std::set<std::string>{"A.TXT", "B.TXT", "C.DAT", "D.TXT"}));
        break;
      case OperationKind::kMove:
        EXPECT_EQ(Host("C:\\B"), both);
        EXPECT_EQ(Host("C:\\A"), rest);
        EXPECT_EQ(Entry("C:\\A", "A.TXT"), "*");
        break;
      case OperationKind::kDelete:
        EXPECT_EQ(Host("C:\\B"), std::set<std::string>{});
        EXPECT_EQ(Host("C:\\A"), rest);
        EXPECT_EQ(Entry("C:\\A", "A.TXT"), "*");
        break;
    }
    if (c.kind != OperationKind::kDelete) {
      EXPECT_EQ(Entry("C:\\B", "A.TXT"), "見積書");
      EXPECT_EQ(Entry("C:\\B", "B.TXT"), "請求書");
    }
    EXPECT_EQ(Entry("C:\\B", "C.DAT"), "*");
    EXPECT_EQ(Entry("C:\\B", "D.TXT"), "*");
    EXPECT_EQ(Entry("C:\\A", "C.DAT"), "大きな図面");
    EXPECT_EQ(Entry("C:\\A", "D.TXT"), "納品書");
    EXPECT_EQ(Bytes("C:\\A\\C.DAT"), std::string(kLarge, 'c'));
    // Back to the start for the next case.
    for (const char* name : {"A.TXT", "B.TXT"}) {
      std::filesystem::remove(machine.HostPath(std::string("C:\\B\\") + name));
      Put(std::string("C:\\A\\") + name, name[0] == 'A' ? kA : "b");
      SetLongName("C:\\B", name, "*");
    }
    SetLongName("C:\\A", "A.TXT", "見積書");
    SetLongName("C:\\A", "B.TXT", "請求書");
  }
}

// While an operation runs, before its progress window opens and after, a window that
// was open when it began takes no click and no shortcut; its close stops the operation
// and closes it once the operation is over.
TEST_F(ProgressTest, TheWindowsTakeNoCommandWhileItRuns) {
  struct Case {
    bool opened;  // the progress window is open when the user acts
    int done;     // the files done: the user acts at the window's opening before the
                  // first file, or at the windows' re-read after it
  } cases[] = {{true, 0}, {false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opened);
    std::filesystem::remove_all(machine.HostPath("C:\\B"));
    machine.MakeDir("C:\\B");
    QPushButton other("other");
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    int clicks = 0, shortcuts = 0;
    QObject::connect(&other, &QPushButton::clicked, [&] { ++clicks; });
    auto* command = new QAction(&other);
    command->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    command->setShortcutContext(Qt::ApplicationShortcut);
    other.addAction(command);
    QObject::connect(command, &QAction::triggered, [&] { ++shortcuts; });
    SetClock(c.opened ? 1000ms : 0ms, 100ms);
    bool closed = true, opened = false;
    User user([&] {
      opened = OpenProgressWindow() != nullptr;
      if (c.opened && !opened) return false;
      QTest::mouseClick(&other, Qt::LeftButton);
      QTest::keyClick(&other, Qt::Key_N, Qt::ControlModifier);
      closed = other.close();
      return true;
    });
    EXPECT_EQ(Run(OperationKind::kCopy), c.done);
    ASSERT_TRUE(user.Done());
    EXPECT_EQ(opened, c.opened);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(shortcuts, 0);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(other.isVisible());
    QCoreApplication::processEvents();
    EXPECT_FALSE(other.isVisible());
    EXPECT_EQ(Host("C:\\B").size(), static_cast<size_t>(c.done));
    // Afterwards it takes them again.
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    QTest::mouseClick(&other, Qt::LeftButton);
    QTest::keyClick(&other, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(shortcuts, 1);
  }
}

TEST(ProgressCount, FilesAndKilobytes) {
  struct Case {
    int files, total;
    int64_t bytes, bytesTotal;
    const char* text;
  } cases[] = {{3, 10, 0, -1, "3 / 10 ファイル"},
               {0, 2, 0, 0, "0 / 2 ファイル　0 / 0 KB"},
               {1, 2, 1, 20971520, "1 / 2 ファイル　1 / 20,480 KB"},
               {2, 2, 1025, 1234567890, "2 / 2 ファイル　2 / 1,205,633 KB"}};
  for (const Case& c : cases) {
    fileops::OperationProgress p;
    p.filesDone = c.files;
    p.filesTotal = c.total;
    p.bytesDone = c.bytes;
    p.bytesTotal = c.bytesTotal;
    EXPECT_EQ(fileops::CountText(p), c.text);
  }
}

}  // namespace

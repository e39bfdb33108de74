// The file window while it reads: what a command finds in the lists while a read lets
// events run, and reads let through by other reads.
#include <filesystem>
#include <functional>
#include <set>

#include "fileops/namelist.h"
#include "tests/filewin/FileWindowFixture.h"

namespace {

using fmtest::FileWindowTest;

// Runs `during` at every pump of the message loop (after the pending events), until
// destroyed; `during` itself may pump again without running twice over.
class PumpWatcher {
 public:
  explicit PumpWatcher(std::function<void()> during) : during_(std::move(during)) {
    winapi::SetPumpHandler([this] {
      ui::ProcessPendingEvents();
      if (inside_) return;
      inside_ = true;
      during_();
      inside_ = false;
    });
  }
  ~PumpWatcher() { winapi::SetPumpHandler(ui::ProcessPendingEvents); }
  PumpWatcher(const PumpWatcher&) = delete;
  PumpWatcher& operator=(const PumpWatcher&) = delete;

 private:
  std::function<void()> during_;
  bool inside_ = false;
};

std::string LastComponent(const std::string& dir) {
  if (dir.size() <= 3) return dir;  // the root, "C:\"
  return dir.substr(dir.rfind('\\') + 1);
}

std::string Trimmed(const std::string& text) { return fileops::TrimBlanks(text); }

// What a command started at one moment of a read finds: the directory of the active
// window, its selected names (the delete and copy commands take both), and the
// directory of the tree's current line with that line's text.
struct Seen {
  std::string directory, names, treeDirectory, treeLine;
};

// A read lets events run (status texts, long-name lookups); a delete or a copy started
// from the tool bar at such a moment takes the active window's directory and its
// selected names. It must never get a name of a line read from another directory, nor
// a tree line that stands for another directory than the one it shows.
TEST_F(FileWindowTest, ACommandDuringAReadNeverTakesALineOfAnotherDirectory) {
  machine.WriteFile("C:\\OLD\\B.TXT");
  machine.WriteFile("C:\\OLD\\SUB\\B.TXT");
  machine.MakeDir("C:\\OLD\\SUB\\A");
  machine.MakeDir("C:\\OLD\\SUB\\C");
  for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) machine.WriteFile(std::string("C:\\NEW\\") + name);

  struct Case {
    const char* what;
    const char* from;
    std::function<void(filewin::frmFm*)> act;
    const char* to;
  };
  const Case cases[] = {
      {"change of directory", "C:\\OLD\\SUB", [](filewin::frmFm* w) { w->SetDirectory('C', "C:\\NEW"); }, "C:\\NEW"},
      {"refresh after a subdirectory appeared", "C:\\OLD\\SUB",
       [this](filewin::frmFm*) {
         machine.MakeDir("C:\\OLD\\SUB\\B");
         app::RefreshAllWindows();
       },
       "C:\\OLD\\SUB"},
      {"refresh after the directory vanished", "C:\\OLD\\SUB",
       [this](filewin::frmFm*) {
         std::filesystem::remove_all(machine.HostPath("C:\\OLD\\SUB"));
         app::RefreshAllWindows();
       },
       "C:\\OLD"},
  };
  filewin::frmFm* w = Open("C:\\");
  ASSERT_TRUE(w);
  Activate(w);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(w->SetDirectory('C', c.from), 0);
    ASSERT_EQ(w->FileNameOfRow(0), "B.TXT");
    w->lstFile->SetSelected(0, true);
    const int treeC = w->lstDir->ListCount() - 1;  // the last subdirectory, C
    w->lstDir->SetListIndex(treeC);
    ASSERT_EQ(w->CurrentTreeDirectory(), std::string(c.from) + "\\C");
    std::string names;
    fileops::GetSelectedNames(names);
    ASSERT_EQ(names, "B.TXT");

    std::vector<Seen> seen;
    {
      PumpWatcher watch([&] {
        Seen s;
        s.directory = fileops::WindowDirectory(app::ActiveChild());
        fileops::GetSelectedNames(s.names);
        s.treeDirectory = w->CurrentTreeDirectory();
        s.treeLine = w->lstDir->List(w->lstDir->ListIndex());
        seen.push_back(s);
      });
      c.act(w);
    }
    EXPECT_EQ(w->FileListPath(), c.to);

    const std::string from = std::string(c.from) + "\\";
    int moved = 0;
    for (const Seen& s : seen) {
      if (s.directory != from) {
        ++moved;
        EXPECT_EQ(s.names, "") << "in " << s.directory;
      }
      if (!s.treeDirectory.empty()) {
        EXPECT_EQ(LastComponent(s.treeDirectory), Trimmed(s.treeLine)) << "in " << s.directory;
      }
    }
    if (std::string(c.from) != c.to) {
      EXPECT_GT(moved, 0);  // the read let events run in the new directory
    }
    EXPECT_GT(seen.size(), 2u);
  }
}

// The lines and the order table of a window that has finished reading, checked
// against the directory it shows.
void ExpectListsOf(filewin::frmFm* w, const std::string& dir, const std::vector<std::string>& files,
                   const std::vector<std::string>& tree) {
  EXPECT_EQ(w->DirListPath(), dir);
  EXPECT_EQ(w->FileListPath(), dir);
  EXPECT_EQ(w->windowTitle().toStdString(), dir + "\\*.*");
  std::vector<std::string> shown, trees;
  for (int row = 0; row < w->lstFile->ListCount(); ++row) {
    const std::string name = w->FileNameOfRow(row);
    shown.push_back(name);
    const std::string line = w->lstFile->List(row);
    EXPECT_TRUE(line.size() >= name.size() && line.compare(line.size() - name.size(), name.size(), name) == 0)
        << "row " << row << ": " << line << " mapped to " << name;
  }
  EXPECT_EQ(shown, files);
  for (int row = 0; row < w->lstDir->ListCount(); ++row) {
    w->lstDir->SetListIndex(row);
    const std::string d = w->CurrentTreeDirectory();
    EXPECT_EQ(LastComponent(d), Trimmed(w->lstDir->List(row))) << row;
    trees.push_back(d);
  }
  EXPECT_EQ(trees, tree);
  EXPECT_TRUE(w->isEnabled() && w->lstDir->isEnabled() && w->lstFile->isEnabled());
}

// At whatever moment of a change of directory another read is let through (a refresh
// of the window, or a change to a third directory), both lists end complete, of the
// directory the window shows, and every line maps to its own file.
TEST_F(FileWindowTest, AReadLetThroughByAnotherLeavesCompleteListsOfTheLatestDirectory) {
  machine.WriteFile("C:\\OLD\\O.TXT");
  for (const char* name : {"N1.TXT", "N2.TXT"}) machine.WriteFile(std::string("C:\\NEW\\") + name);
  machine.MakeDir("C:\\NEW\\NSUB");
  for (const char* name : {"T1.TXT", "T2.TXT", "T3.TXT"}) machine.WriteFile(std::string("C:\\THIRD\\") + name);
  machine.MakeDir("C:\\THIRD\\TSUB");
  filewin::frmFm* w = Open("C:\\OLD");
  ASSERT_TRUE(w);
  Activate(w);

  // The pumps of one change of directory.
  int pumps = 0;
  {
    PumpWatcher watch([&] { ++pumps; });
    w->SetDirectory('C', "C:\\NEW");
  }
  ASSERT_GE(pumps, 4);  // at least the status texts of both reads

  struct Nested {
    const char* what;
    std::function<void()> act;
    std::string dir;
    std::vector<std::string> files, tree;
  };
  const Nested nested[] = {
      {"refresh", [w] { w->PressRefresh(); }, "C:\\NEW", {"N1.TXT", "N2.TXT"}, {"C:\\", "C:\\NEW", "C:\\NEW\\NSUB"}},
      {"change to a third directory", [w] { w->SetDirectory('C', "C:\\THIRD"); }, "C:\\THIRD",
       {"T1.TXT", "T2.TXT", "T3.TXT"}, {"C:\\", "C:\\THIRD", "C:\\THIRD\\TSUB"}},
  };
  for (const Nested& n : nested) {
    for (int k = 1; k <= pumps; ++k) {
      SCOPED_TRACE(std::string(n.what) + " at pump " + std::to_string(k));
      ASSERT_EQ(w->SetDirectory('C', "C:\\OLD"), 0);
      int pump = 0;
      {
        PumpWatcher watch([&] {
          if (++pump == k) n.act();
        });
        ASSERT_EQ(w->SetDirectory('C', "C:\\NEW"), 0);
      }
      ExpectListsOf(w, n.dir, n.files, n.tree);
      EXPECT_EQ(StatusText(), "");
    }
  }
}

}  // namespace

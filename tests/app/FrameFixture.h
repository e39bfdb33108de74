// Shared pieces of the main-window tests: small child windows implementing ChildForm,
// and a fixture that makes a fresh main window with factories for them.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/childform.h"
#include "app/frmMDI.h"
#include "app/registry.h"
#include "app/state.h"
#include "platform/dosfs.h"
#include "platform/winapi.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/ScriptedMsgBox.h"
#include "tests/support/TestMachine.h"
#include "tests/ui/QtApp.h"
#include "ui/msgbox.h"

namespace frametest {

// A child window that records what the registry asks of it. Its lists are the
// platform's directory and file listings, so a directory that vanishes on the disk
// fails as it would in a file window.
class TestChild : public app::ChildForm {
 public:
  TestChild(const std::string& tag, const std::string& caption) : ChildForm(tag) {
    setWindowTitle(QString::fromStdString(caption));
    resize(200, 150);
  }

  int RefreshDirList() override {
    log.push_back("RefreshDirList");
    return dirDir.Path().empty() ? 0 : dirDir.Refresh();
  }
  std::string DirListPath() const override { return dirDir.Path(); }
  int SetDirListPath(const std::string& p) override {
    log.push_back("SetDirListPath " + p + " [" + Tag() + "]");
    return dirDir.SetPath(p);
  }
  std::string FileListPath() const override { return filFile.Path(); }
  int SetFileListPath(const std::string& p) override {
    log.push_back("SetFileListPath " + p);
    return filFile.SetPath(p);
  }
  int RefreshFileList() override {
    log.push_back("RefreshFileList");
    return filFile.Path().empty() ? 0 : filFile.Refresh();
  }
  void PressRefresh() override { log.push_back("cmdEnhance"); }
  void RepaintPanes() override { log.push_back("RepaintPanes"); }
  void Relayout() override { ++relayouts; }
  int FileListRow() const override { return fileRow; }
  int TreeRow() const override { return treeRow; }
  void SetSplitter(double x) override { splitter = x; }
  double Splitter() const override { return splitter; }

  // Puts both lists on a directory without logging it.
  void Show(const std::string& dir) {
    EXPECT_EQ(dirDir.SetPath(dir), 0);
    EXPECT_EQ(filFile.SetPath(dir), 0);
  }

  dosfs::DirListing dirDir;
  dosfs::FileListing filFile;
  std::vector<std::string> log;
  int relayouts = 0;
  int fileRow = -1, treeRow = -1;
  double splitter = 0;
};

// A fresh main window (not shown) on a temporary machine, with factories that make test
// windows showing C:\ : file windows tagged "FILE", the work area "TEMP", the Program
// Manager window "PM". Message boxes are scripted: an unexpected one fails the test.
class FrameTest : public testsupport::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    app::Global().archiveStatus = app::kArchiveUsable;
    app::SetChildFactory(app::ChildKind::FileWindow, [this] { return Make(app::kTagFile, "File"); });
    app::SetChildFactory(app::ChildKind::WorkArea, [this] { return Make(app::kTagTemp, "Work area"); });
    app::SetChildFactory(app::ChildKind::Progman, [this] { return Make(app::kTagPm, "Program Manager"); });
    main = std::make_unique<app::frmMDI>();
    main->setGeometry(40, 30, 800, 600);
  }

  TestChild* Make(const char* tag, const char* caption) {
    auto* w = new TestChild(tag, std::string(caption) + " " + std::to_string(++made));
    w->Show("C:\\");
    created.push_back(w);
    return w;
  }

  // Adds a child window of any tag directly (not through a factory).
  TestChild* Add(const char* tag, const char* caption = "Window") {
    TestChild* w = Make(tag, caption);
    main->AddChild(w);
    return w;
  }

  void Activate(app::ChildForm* w) { main->MdiArea()->setActiveSubWindow(w->SubWindow()); }

  void ShowActive() {
    main->show();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
  }

  std::vector<TestChild*> created;
  int made = 0;
};

}  // namespace frametest

// Shared pieces of the main-window tests: the fake child window (tests/support), and a
// fixture that makes a fresh main window with factories for them.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "frame/childform.h"
#include "frame/frmMDI.h"
#include "frame/registry.h"
#include "state/state.h"
#include "platform/dosfs.h"
#include "platform/winapi.h"
#include "tests/support/FakeChild.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/ScriptedMsgBox.h"
#include "tests/support/TestMachine.h"
#include "tests/ui/QtApp.h"
#include "ui/msgbox.h"

namespace frametest {

using TestChild = testsupport::FakeChild;

// A fresh main window (not shown) on a temporary machine, with factories that make test
// windows showing C:\ : file windows tagged "FILE", the work area "TEMP", the Program
// Manager window "PM". Message boxes are scripted: an unexpected one fails the test.
class FrameTest : public testsupport::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    app::Global().archiveStatus = app::kArchiveUsable;
    app::SetChildFactory(app::ChildKind::FileWindow, [this] { return Make(app::Kind::File, "File"); });
    app::SetChildFactory(app::ChildKind::WorkArea, [this] { return Make(app::Kind::Temp, "Work area"); });
    app::SetChildFactory(app::ChildKind::Progman, [this] { return Make(app::Kind::Pm, "Program Manager"); });
    main = std::make_unique<app::frmMDI>();
    main->setGeometry(40, 30, 800, 600);
  }

  TestChild* Make(app::Kind kind, const char* caption) {
    auto* w = new TestChild(kind, QSize(200, 150));
    w->setWindowTitle(QString::fromStdString(std::string(caption) + " " + std::to_string(++made)));
    w->Show("C:\\");
    created.push_back(w);
    return w;
  }

  // Adds a child window of any kind directly (not through a factory).
  TestChild* Add(app::Kind kind, const char* caption = "Window") {
    TestChild* w = Make(kind, caption);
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

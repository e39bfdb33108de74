// The program under test: a temporary machine, scripted message boxes (an unexpected box
// fails the test), the pending-message pump, a slot for the main window, and one reset
// of every process-wide value at the start and end of each test. The frame, file-window
// and file-operation fixtures build on it. Header only: the tests that include it link
// the windowing libraries.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "frame/frmMDI.h"
#include "frame/registry.h"
#include "state/state.h"
#include "platform/dospath.h"
#include "platform/winapi.h"
#include "tests/support/ScriptedMsgBox.h"
#include "tests/support/TestMachine.h"
#include "tests/ui/QtApp.h"
#include "ui/msgbox.h"

namespace testsupport {

// Every process-wide value the program keeps, as a new run of it starts: the state,
// no child-window factories, no current directories of the drives.
inline void ResetProcessState() {
  app::Global() = app::State{};
  for (auto kind : {app::ChildKind::FileWindow, app::ChildKind::WorkArea, app::ChildKind::Progman})
    app::SetChildFactory(kind, nullptr);
  dospath::ResetCurrentDirectories();
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testui::EnsureApp();
    winapi::SetPumpHandler(ui::ProcessPendingEvents);
    ResetProcessState();
  }

  void TearDown() override {
    main.reset();
    ResetProcessState();
    winapi::SetPumpHandler(nullptr);
  }

  TestMachine machine;
  ScriptedMsgBox boxes;  // an unexpected box fails the test
  std::unique_ptr<app::frmMDI> main;
};

}  // namespace testsupport

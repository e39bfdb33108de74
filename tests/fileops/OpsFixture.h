// What the file-operation tests share: a temporary machine with the settings file,
// scripted message boxes, the pending-message pump, a main window with a set of
// commands installed, and helpers to put files on the machine and read the central map.
#pragma once

#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <memory>
#include <string>

#include "frame/frmMDI.h"
#include "state/state.h"
#include "names/longname.h"
#include "platform/profile.h"
#include "platform/winapi.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/ScriptedMsgBox.h"
#include "tests/support/TestMachine.h"
#include "tests/ui/QtApp.h"
#include "ui/msgbox.h"

namespace opstest {

inline constexpr const char* kSettings = "C:\\FOLVANE\\FOLVANE.INI";

class OpsTest : public testsupport::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    machine.MakeDir("C:\\FOLVANE");
    names::SetSettingsFile(kSettings);
  }

  // The commands under test, installed into the main window when it is made.
  virtual void InstallCommands(app::frmMDI& mdi) = 0;

  // A main window (not shown), made on first use.
  app::frmMDI& Main() {
    if (!main) {
      main = std::make_unique<app::frmMDI>();
      main->setGeometry(40, 30, 800, 600);
      InstallCommands(*main);
    }
    return *main;
  }

  // Adds a child window to the main window and makes it the active one.
  template <class Window>
  Window* AddActive(Window* w) {
    Main().AddChild(w);
    Main().MdiArea()->setActiveSubWindow(w->SubWindow());
    return w;
  }

  void Put(const std::string& dos, const std::string& bytes = "x") const { machine.WriteFile(dos, bytes); }
  std::string Bytes(const std::string& dos) const {
    return testsupport::TestMachine::ReadHostFile(machine.HostPath(dos));
  }
  // The stored entry of a file in the central map, "*" when there is none.
  static std::string Entry(const std::string& dir, const std::string& name) {
    std::string value;
    profile::GetPrivateProfileString(dir.c_str(), name.c_str(), "*", value, 512, kSettings);
    return value;
  }

};

}  // namespace opstest

// Shared pieces of the delete, rename, attribute and new-directory tests: a temporary
// machine with the settings file, scripted message boxes, a main window with the edit
// commands installed, and a small file window over the platform's real directory and
// file listings (so a refresh shows what is on the disk), with a directory tree whose
// current row leads to a directory the way the file window's tree does.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame/childform.h"
#include "frame/frmMDI.h"
#include "frame/registry.h"
#include "state/state.h"
#include "fileops/dircommands.h"
#include "fileops/namelist.h"
#include "names/longname.h"
#include "platform/dosfs.h"
#include "platform/profile.h"
#include "platform/winapi.h"
#include "tests/fileops/OpsFixture.h"
#include "tests/support/FakeChild.h"
#include "tests/support/ScriptedMsgBox.h"
#include "tests/support/TestMachine.h"
#include "tests/ui/QtApp.h"
#include "ui/msgbox.h"

namespace edittest {

using opstest::kSettings;
inline constexpr int kQuestion = winapi::MB_YESNO | winapi::MB_ICONEXCLAMATION;
inline constexpr int kPlain = winapi::MB_OK | winapi::MB_ICONEXCLAMATION;
inline const std::string kBad = "ファイル名に誤りがあります。";

// A file window over the disk: rows are the files of its directory in listing order
// (hidden and system files too), the tree as FakeChild lists it.
using DiskWindow = testsupport::FakeChild;

class EditTest : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    Main();
  }

  void InstallCommands(app::frmMDI& mdi) override { fileops::InstallEditCommands(mdi); }

  // Adds a child window on a directory and makes it active.
  DiskWindow* AddWindow(app::Kind kind, const std::string& directory) {
    auto* w = new DiskWindow(kind);
    w->Show(directory, true);
    return AddActive(w);
  }

  // Runs a command that may show a modal dialog; `drive` acts on the dialog from inside
  // its event loop. A dialog still open afterwards is closed (and fails the test), so
  // that a test never hangs. Returns whether a dialog was shown. The poll that waits for
  // the dialog may outlive the command when none comes: it is disarmed then and leaves
  // later dialogs alone.
  template <class Dialog>
  bool RunDialog(const std::function<void()>& command, std::function<void(Dialog&)> drive) {
    struct Poll {
      bool armed = true, shown = false;
      std::function<void(Dialog&)> drive;
    };
    auto poll = std::make_shared<Poll>();
    poll->drive = std::move(drive);
    testui::WhenModal([poll](QWidget* modal) {
      if (!poll->armed) return;
      poll->shown = true;
      auto* dialog = qobject_cast<Dialog*>(modal);
      if (!dialog) {
        ADD_FAILURE() << "unexpected modal window " << modal->objectName().toStdString();
        modal->close();
        return;
      }
      poll->drive(*dialog);
      if (dialog->isVisible()) {
        ADD_FAILURE() << "the dialog stayed open";
        dialog->reject();
      }
    }, 3000);
    command();
    poll->armed = false;
    return poll->shown;
  }

  static void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
  static void Type(QLineEdit* box, const QString& text) { testui::TypeText(box, text); }
  // Saves a picture of a dialog for looking at (into $FOLVANE_TEST_OUTPUT when set).
  void Grab(QWidget* dialog, const std::string& name) const {
    testui::SaveImage(dialog->grab().toImage(), machine.Root(), name);
  }

  static bool Exists(const std::string& dos) { return dosfs::FileExists(dos); }

  // The whole map file, for "nothing changed" checks.
  std::string MapBytes() const { return Bytes(kSettings); }

  static void ExpectBox(const testsupport::Box& box, const std::string& text, int style) {
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.style, style);
    EXPECT_EQ(box.title, "フォルベイン");
  }
};

}  // namespace edittest

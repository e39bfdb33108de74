// Shared pieces of the file-window tests: a temporary machine with the settings file and
// the shell's extension lists, a shown main window with the display commands, real file
// windows made through the registry, and helpers to point at list lines.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "frame/frmMDI.h"
#include "frame/registry.h"
#include "state/state.h"
#include "fileops/extensions.h"
#include "filewin/commands.h"
#include "filewin/frmFm.h"
#include "names/longname.h"
#include "platform/dosfs.h"
#include "platform/winapi.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/ScriptedMsgBox.h"
#include "tests/support/TestMachine.h"
#include "tests/ui/QtApp.h"
#include "ui/msgbox.h"
#include "ui/odlistbox.h"
#include "ui/sspanel.h"

namespace fmtest {

inline constexpr const char* kSettings = "C:\\FOLVANE\\FOLVANE.INI";

class FileWindowTest : public testsupport::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    app::Global().programDir = "C:\\FOLVANE\\";
    names::SetSettingsFile(kSettings);
    fileops::LoadAssociatedExtensions();
    fileops::LoadProgramExtensions();
    filewin::RegisterFileWindow();
  }

  void TearDown() override {
    ProgramTest::TearDown();
    fileops::AssociatedExtensions.clear();
    fileops::ProgramExtensions.clear();
  }

  // The main window, shown and active, with the display commands installed. Drives must
  // be mapped before the first file window is made (its drive bar is built at load).
  app::frmMDI& Main() {
    if (!main) {
      main = std::make_unique<app::frmMDI>();
      main->setGeometry(20, 20, 900, 640);
      filewin::InstallDisplayCommands(*main);
      main->show();
      main->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(main.get()));
    }
    return *main;
  }

  // A new file window through the registry, showing `dir`.
  filewin::frmFm* Open(const std::string& dir, QRect geometry = QRect(0, 0, 600, 380)) {
    Main();
    auto* w = static_cast<filewin::frmFm*>(app::OpenFileWindow());
    if (!w) {
      ADD_FAILURE() << "no file window opened";
      return nullptr;
    }
    w->SubWindow()->setGeometry(geometry);
    EXPECT_EQ(w->SetDirectory(dir[0], dir), 0) << dir;
    QApplication::processEvents();
    return w;
  }

  void Activate(app::ChildForm* w) { Main().MdiArea()->setActiveSubWindow(w->SubWindow()); }

  // A point on the text of a line of a list, in the coordinates of its drawing area.
  static QPoint LinePoint(ui::ODListBox* list, int row) {
    const QRect r = list->visualRect(list->model()->index(row, 0));
    return QPoint(r.left() + 40, r.center().y());
  }

  static std::vector<std::string> Lines(const ui::ODListBox* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->ListCount(); ++i) out.push_back(list->List(i));
    return out;
  }

  std::string StatusText() const { return main ? main->pnlStatusBar->Caption() : std::string(); }

 public:
  std::string Status() const { return StatusText(); }

 protected:

  bool Exists(const std::string& dos) const { return dosfs::FileExists(dos); }

  static std::string LongName(const std::string& dir, const std::string& name) {
    std::string value;
    names::LookupLongName(dir, name, value);
    return value;
  }

};

}  // namespace fmtest

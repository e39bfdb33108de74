// Shared pieces of the Program Manager window tests: a temporary machine with the
// shell's extension lists and a store seeded through the service, a shown main window
// with the file commands, the Program Manager window and file windows made through the
// registry, every conversation recorded through the link observer, and helpers to
// point at list lines.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/frmMDI.h"
#include "app/registry.h"
#include "app/state.h"
#include "fileops/commands.h"
#include "fileops/dircommands.h"
#include "fileops/extensions.h"
#include "fileops/frmDirectory.h"
#include "filewin/frmFm.h"
#include "names/longname.h"
#include "platform/progman.h"
#include "platform/winapi.h"
#include "progman/frmPm.h"
#include "tests/support/ScriptedMsgBox.h"
#include "tests/support/TestMachine.h"
#include "tests/ui/QtApp.h"
#include "ui/ddelink.h"
#include "ui/drag.h"
#include "ui/msgbox.h"
#include "ui/odlistbox.h"
#include "ui/sspanel.h"

namespace pmtest {

inline constexpr const char* kSettings = "C:\\FOLVANE\\FOLVANE.INI";
inline constexpr int kQuestion = winapi::MB_YESNO | winapi::MB_ICONQUESTION;
inline constexpr int kPlain = winapi::MB_OK | winapi::MB_ICONEXCLAMATION;

using Exchange = std::pair<std::string, std::string>;

class PmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testui::EnsureApp();
    winapi::SetPumpHandler(ui::ProcessPendingEvents);
    app::Global() = app::State{};
    app::Global().programDir = "C:\\FOLVANE\\";
    names::SetSettingsFile(kSettings);
    fileops::LoadAssociatedExtensions();
    fileops::LoadProgramExtensions();
    filewin::RegisterFileWindow();
    pm::RegisterProgmanWindow();
    ui::SetLinkObserver([this](const std::string& op, const std::string& text) { seen.emplace_back(op, text); });
  }

  void TearDown() override {
    ui::CancelDrag();
    main.reset();
    ui::SetLinkObserver(nullptr);
    app::SetChildFactory(app::ChildKind::FileWindow, nullptr);
    app::SetChildFactory(app::ChildKind::Progman, nullptr);
    fileops::SetGroupCreator(nullptr);
    winapi::SetPumpHandler(nullptr);
    fileops::AssociatedExtensions.clear();
    fileops::ProgramExtensions.clear();
  }

  // Runs commands on the store as another program would.
  static void Seed(const std::string& commands) {
    progman::Conversation c;
    ASSERT_EQ(c.Open(-1), progman::kDone);
    ASSERT_EQ(c.Execute(commands), progman::kDone) << commands;
  }

  // The main window, shown and active, with the file and edit commands installed.
  app::frmMDI& Main() {
    if (!main) {
      main = std::make_unique<app::frmMDI>();
      main->setGeometry(20, 20, 960, 660);
      fileops::InstallFileCommands(*main);
      fileops::InstallEditCommands(*main);
      main->show();
      main->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(main.get()));
    }
    return *main;
  }

  // The Program Manager window through the main window's command.
  pm::frmPm* OpenPm(QRect geometry = QRect(450, 0, 480, 300)) {
    Main().mnuProgman_Click();
    auto* w = qobject_cast<pm::frmPm*>(app::FindChild(app::kTagPm));
    if (!w) {
      ADD_FAILURE() << "no Program Manager window";
      return nullptr;
    }
    w->SubWindow()->setGeometry(geometry);
    QApplication::processEvents();
    return w;
  }

  // A file window through the registry, showing `dir`.
  filewin::frmFm* OpenFiles(const std::string& dir, QRect geometry = QRect(0, 0, 440, 380)) {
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

  // A point on a line of a list, in the coordinates of its drawing area.
  static QPoint LinePoint(ui::ODListBox* list, int row) {
    const QRect r = list->visualRect(list->model()->index(row, 0));
    return QPoint(r.left() + 30, r.center().y());
  }
  static void DoubleClick(ui::ODListBox* list, int row) {
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, LinePoint(list, row));
  }
  static void Enter(ui::ODListBox* list) {
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
  }

  static std::vector<std::string> Lines(const ui::ODListBox* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->ListCount(); ++i) out.push_back(list->List(i));
    return out;
  }
  static std::vector<int> Pictures(const ui::ODListBox* list) {
    std::vector<int> out;
    for (int i = 0; i < list->ListCount(); ++i) out.push_back(list->ItemPicture(i));
    return out;
  }
  // The commands sent, in order.
  std::vector<std::string> Executed() const {
    std::vector<std::string> out;
    for (const Exchange& e : seen)
      if (e.first == "execute") out.push_back(e.second);
    return out;
  }
  int Requests(const std::string& item) const {
    int n = 0;
    for (const Exchange& e : seen) n += e.first == "request" && e.second == item;
    return n;
  }
  // The items of a group in the store: name and command line.
  static std::vector<std::pair<std::string, std::string>> StoredItems(const std::string& title) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const progman::Group& g : progman::ReadStore())
      if (g.title == title)
        for (const progman::Item& it : g.items) out.emplace_back(it.name, it.command);
    return out;
  }
  static std::vector<std::string> StoredTitles() {
    std::vector<std::string> out;
    for (const progman::Group& g : progman::ReadStore()) out.push_back(g.title);
    return out;
  }

  testsupport::TestMachine machine;
  testsupport::ScriptedMsgBox boxes;  // an unexpected box fails the test
  std::unique_ptr<app::frmMDI> main;
  std::vector<Exchange> seen;
};

}  // namespace pmtest

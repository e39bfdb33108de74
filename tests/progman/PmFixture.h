// Shared pieces of the Program Manager window tests, on top of the file-window
// fixture (a temporary machine with the settings file and the shell's extension lists,
// a shown main window, real file windows, line helpers): the Program Manager window
// through the main window's command, a store seeded through the service, and every
// conversation recorded through the link observer.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <string>
#include <utility>
#include <vector>

#include "fileops/commands.h"
#include "fileops/dircommands.h"
#include "fileops/frmDirectory.h"
#include "platform/progman.h"
#include "progman/frmPm.h"
#include "tests/filewin/FileWindowFixture.h"
#include "ui/ddelink.h"
#include "ui/drag.h"

namespace pmtest {

inline constexpr int kQuestion = winapi::MB_YESNO | winapi::MB_ICONQUESTION;
inline constexpr int kPlain = winapi::MB_OK | winapi::MB_ICONEXCLAMATION;

using Exchange = std::pair<std::string, std::string>;

class PmTest : public fmtest::FileWindowTest {
 protected:
  void SetUp() override {
    FileWindowTest::SetUp();
    pm::RegisterProgmanWindow();
    ui::SetLinkObserver([this](const std::string& op, const std::string& text) { seen.emplace_back(op, text); });
  }

  void TearDown() override {
    ui::CancelDrag();
    FileWindowTest::TearDown();
    ui::SetLinkObserver(nullptr);
    fileops::SetGroupCreator(nullptr);
  }

  // Runs commands on the store as another program would.
  static void Seed(const std::string& commands) {
    progman::Conversation c;
    ASSERT_EQ(c.Open(-1), progman::kDone);
    ASSERT_EQ(c.Execute(commands), progman::kDone) << commands;
  }

  // The Program Manager window through the main window's command.
  pm::frmPm* OpenPm(QRect geometry = QRect(450, 0, 420, 300)) {
    Main().mnuProgman_Click();
    auto* w = qobject_cast<pm::frmPm*>(app::FindChild(app::Kind::Pm));
    if (!w) {
      ADD_FAILURE() << "no Program Manager window";
      return nullptr;
    }
    w->SubWindow()->setGeometry(geometry);
    QApplication::processEvents();
    return w;
  }

  static void DoubleClick(ui::ODListBox* list, int row) {
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, LinePoint(list, row));
  }
  static void Enter(ui::ODListBox* list) {
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
  }
  static std::vector<int> Pictures(const ui::ODListBox* list) {
    std::vector<int> out;
    for (int i = 0; i < list->ListCount(); ++i) out.push_back(list->ItemPicture(i));
    return out;
  }

  // The commands sent, in order, and how often an item was requested.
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

  // What the store holds: the group titles, a group's items (name and command line).
  static std::vector<std::string> StoredTitles() {
    std::vector<std::string> out;
    for (const progman::Group& g : progman::ReadStore()) out.push_back(g.title);
    return out;
  }
  static std::vector<std::pair<std::string, std::string>> StoredItems(const std::string& title) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const progman::Group& g : progman::ReadStore())
      if (g.title == title)
        for (const progman::Item& it : g.items) out.emplace_back(it.name, it.command);
    return out;
  }

  std::vector<Exchange> seen;
};

}  // namespace pmtest

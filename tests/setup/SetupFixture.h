// Shared pieces of the installer tests: a temporary machine with an installation medium
// at C:\MEDIA, scripted message boxes, a recording Program Manager endpoint, and a run
// of the whole installer whose destination dialog is answered from inside its loop.
#pragma once

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/cp932.h"
#include "platform/dosfs.h"
#include "platform/winapi.h"
#include "setup/frmDest.h"
#include "setup/frmProgress.h"
#include "setup/install.h"
#include "setup/script.h"
#include "setup/shellchannel.h"
#include "tests/support/ScriptedMsgBox.h"
#include "tests/support/TestMachine.h"
#include "tests/ui/QtApp.h"
#include "ui/msgbox.h"

namespace setuptest {

using winapi::IDNO;
using winapi::IDOK;
using winapi::IDYES;

inline const std::string kMedium = "C:\\MEDIA";
inline const std::string kReadFailure = setupapp::kReadFailure;
inline const std::string kDone = "セットアップが完了しました。";

// What the endpoint was told, one line per operation; an operation can be made to fail.
struct LinkLog {
  std::vector<std::string> calls;
  std::vector<std::string> progressAtExecute;  // the progress fields when a command went
  int failOpen = 0;                            // error for link mode manual
  int failExecute = 0;                         // error for every execute
};

class RecordingChannel : public setupapp::ShellChannel {
 public:
  explicit RecordingChannel(std::shared_ptr<LinkLog> log) : log_(std::move(log)) {}
  int SetLinkTopic(const std::string& topic) override { return Add("topic " + topic, 0); }
  int SetLinkMode(int mode) override {
    return Add("mode " + std::to_string(mode), mode == setupapp::kLinkManual ? log_->failOpen : 0);
  }
  int SetLinkTimeout(int tenths) override { return Add("timeout " + std::to_string(tenths), 0); }
  int LinkExecute(const std::string& command) override {
    if (setupapp::frmProgress* p = setupapp::Global().progress)
      log_->progressAtExecute.push_back(p->lblFrom->text().toStdString() + "|" + p->lblTo->text().toStdString() +
                                        "|" + p->lblAction->text().toStdString());
    return Add("execute " + command, log_->failExecute);
  }

 private:
  int Add(std::string call, int result) {
    log_->calls.push_back(std::move(call));
    return result;
  }
  std::shared_ptr<LinkLog> log_;
};

class SetupTest : public ::testing::Test {
 protected:
  SetupTest() {
    testui::EnsureApp();
    link = std::make_shared<LinkLog>();
    previousFactory_ = setupapp::SetShellChannelFactory(
        [log = link](QWidget*) { return std::make_unique<RecordingChannel>(log); });
    previousPump_ = winapi::SetPumpHandler([this] {
      if (setupapp::frmProgress* p = setupapp::Global().progress)
        progressSeen.push_back(p->lblFrom->text().toStdString() + "|" + p->lblTo->text().toStdString() + "|" +
                               p->lblAction->text().toStdString());
      ui::ProcessPendingEvents();
    });
    machine.MakeDir(kMedium);
  }
  ~SetupTest() override {
    setupapp::SetShellChannelFactory(previousFactory_);
    winapi::SetPumpHandler(previousPump_);
    setupapp::ResetState();
  }

  // The script, written as the platform writes profile files (CP932, CR LF).
  void Script(const std::string& text) {
    std::string crlf;
    for (char c : text) {
      if (c == '\n') crlf += '\r';
      crlf += c;
    }
    std::string bytes;
    ASSERT_TRUE(cp932::FromUtf8(crlf, bytes));
    machine.WriteFile(kMedium + "\\SETUP.INI", bytes);
  }
  // A file of the medium (or anywhere on the machine).
  void Put(const std::string& dos, const std::string& bytes) { machine.WriteFile(dos, bytes); }
  std::string Bytes(const std::string& dos) const {
    std::string bytes;
    return dosfs::ReadFileBytes(dos, bytes) == 0 ? bytes : std::string("<missing>");
  }
  static bool IsDir(const std::string& dos) { return dosfs::DirectoryExists(dos); }

  // Starts on the medium and runs the installer; the destination dialog gets `typed`
  // (unless empty: the proposed text stays) and "開始". `inDialog` runs in the dialog
  // before that (the dialog is passed). Returns the exit code.
  int Install(const std::string& typed = "", std::function<void(setupapp::frmDest&)> inDialog = {}) {
    if (!setupapp::StartSetup(kMedium)) return setupapp::Global().exitCode;
    testui::WhenModal([this, typed, inDialog](QWidget* w) {
      auto* dialog = qobject_cast<setupapp::frmDest*>(w);
      if (!dialog) {
        ADD_FAILURE() << "the modal window is not the destination dialog";
        return;
      }
      proposed = dialog->txtDest->text().toStdString();
      if (inDialog) inDialog(*dialog);
      if (!dialog->isVisible()) return;
      if (!typed.empty()) {
        dialog->txtDest->clear();
        QTest::keyClicks(dialog->txtDest, QString::fromStdString(typed));
      }
      QTest::mouseClick(dialog->cmdStart, Qt::LeftButton);
      if (dialog->isVisible()) ADD_FAILURE() << "the destination dialog stayed open";
    });
    return setupapp::RunSetup();
  }

  testsupport::TestMachine machine;
  testsupport::ScriptedMsgBox boxes;
  std::shared_ptr<LinkLog> link;
  std::vector<std::string> progressSeen;
  std::string proposed;  // the destination the dialog opened with

 private:
  setupapp::ShellChannelFactory previousFactory_;
  winapi::PumpHandler previousPump_;
};

}  // namespace setuptest

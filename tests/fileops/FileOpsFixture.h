// Shared pieces of the copy, move, open and view tests: a temporary machine with the
// settings file, scripted message boxes, a small child window that lists given names,
// and a main window when a test needs one.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <memory>
#include <string>
#include <vector>

#include "frame/childform.h"
#include "frame/frmMDI.h"
#include "frame/registry.h"
#include "state/state.h"
#include "fileops/commands.h"
#include "fileops/namelist.h"
#include "names/longname.h"
#include "platform/profile.h"
#include "platform/winapi.h"
#include "tests/fileops/OpsFixture.h"
#include "tests/support/FakeChild.h"
#include "tests/support/ScriptedMsgBox.h"
#include "tests/support/TestMachine.h"
#include "tests/ui/QtApp.h"
#include "ui/msgbox.h"

namespace fileopstest {

using opstest::kSettings;

// A child window showing a directory with a list of real file names (its rows, in
// display order; `selected` are selected rows, `current` the current row).
using ListWindow = testsupport::FakeChild;

class FileOpsTest : public opstest::OpsTest {
 protected:
  void InstallCommands(app::frmMDI& mdi) override { fileops::InstallFileCommands(mdi); }

  // Adds an active child window to the main window.
  ListWindow* AddWindow(app::Kind kind, const std::string& directory, std::vector<std::string> rows) {
    auto* w = new ListWindow(kind);
    w->ShowRows(directory, std::move(rows));
    return AddActive(w);
  }

  bool Exists(const std::string& dos) const { return names::FileExists(dos) == 0; }

  static void SetLongName(const std::string& dir, const std::string& name, const std::string& longName) {
    names::SetLongName(dir, name, longName);
  }
};

}  // namespace fileopstest

// Shared pieces of the work-area tests: those of the file-window tests (a temporary
// machine, a shown main window, real file windows), the main window's file and
// extraction commands, work-area windows made through the registry, and the stand-in
// archive library installed as the machine's LHA.DLL, its controls reached by loading
// the same file.
#pragma once

#include <dlfcn.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "state/archivelib.h"
#include "fileops/commands.h"
#include "tests/filewin/FileWindowFixture.h"
#include "workarea/extract.h"
#include "workarea/frmTemp.h"

namespace watest {

inline constexpr const char* kWorkArea = "C:\\FOLVANE\\TEMP";

// The controls of the stand-in library.
struct FakeLha {
  void (*Reset)() = nullptr;
  void (*SetResult)(int) = nullptr;
  void (*SetBusy)(int) = nullptr;
  void (*SetFiles)(const char*) = nullptr;
  const char* (*Log)() = nullptr;
  void (*ClearLog)() = nullptr;
  int (*SetBackGroundMode)(int) = nullptr;
  int (*SetCursorMode)(int) = nullptr;
  int (*SetCursorInterval)(int) = nullptr;

  // The calls recorded since the last ClearLog, one per element.
  std::vector<std::string> Calls() const {
    std::vector<std::string> out;
    std::istringstream in(Log());
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  // The calls other than the busy-flag polls.
  std::vector<std::string> Settings() const {
    std::vector<std::string> out;
    for (std::string& c : Calls())
      if (c != "LhaGetRunning") out.push_back(std::move(c));
    return out;
  }
  int Count(const std::string& prefix) const {
    int n = 0;
    for (const std::string& c : Calls())
      if (c.rfind(prefix, 0) == 0) ++n;
    return n;
  }
};

class WorkAreaTest : public fmtest::FileWindowTest {
 protected:
  void SetUp() override {
    FileWindowTest::SetUp();
    workarea::RegisterWorkArea();
    InstallLibrary(FAKE_LHA);
  }

  void TearDown() override {
    FileWindowTest::TearDown();
    ReleaseLibrary();
  }

  // Installs a library into the machine's system directory as LHA.DLL and, for the
  // stand-in, loads it to reach its controls.
  void InstallLibrary(const std::string& file) {
    ReleaseLibrary();
    const std::string target = ReplaceLibrary(file);
    if (file != FAKE_LHA) return;
    handle = dlopen(target.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(handle) << dlerror();
    auto bind = [this](auto& f, const char* name) {
      f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(dlsym(handle, name));
      ASSERT_TRUE(f) << name;
    };
    bind(lha.Reset, "FakeLhaReset");
    bind(lha.SetResult, "FakeLhaSetResult");
    bind(lha.SetBusy, "FakeLhaSetBusy");
    bind(lha.SetFiles, "FakeLhaSetFiles");
    bind(lha.Log, "FakeLhaLog");
    bind(lha.ClearLog, "FakeLhaClearLog");
    bind(lha.SetBackGroundMode, "LhaSetBackGroundMode");
    bind(lha.SetCursorMode, "LhaSetCursorMode");
    bind(lha.SetCursorInterval, "LhaSetCursorInterval");
    lha.Reset();
  }

  // Lets go of the stand-in's controls. While anyone holds it (the test, or the program
  // once it has extracted: it keeps the library loaded), loading LHA.DLL finds the
  // stand-in already loaded, whatever file is in its place now.
  void ReleaseLibrary() {
    if (handle) dlclose(handle);
    handle = nullptr;
    lha = FakeLha{};
  }

  // Puts another file in the place of LHA.DLL. The old file is removed first, so that a
  // copy of it that is loaded keeps its contents. Returns the host path.
  std::string ReplaceLibrary(const std::string& file) {
    const std::string target = machine.HostPath(machine::GetSystemDirectory() + "\\LHA.DLL");
    std::filesystem::remove(target);
    std::filesystem::copy_file(file, target);
    return target;
  }

  // The main window of the file-window tests, with the file commands and the extraction
  // command as well, and the archive library tested as at start.
  app::frmMDI& Main() {
    app::frmMDI& m = FileWindowTest::Main();
    if (installedOn_ != &m) {
      installedOn_ = &m;
      fileops::InstallFileCommands(m);
      workarea::InstallWorkAreaCommands(m);
      app::Global().archiveStatus = app::CheckArchiveLibrary();
    }
    return m;
  }

  filewin::frmFm* OpenFileWindow(const std::string& dir, QRect geometry = QRect(0, 0, 440, 380)) {
    Main();
    return Open(dir, geometry);
  }

  // The work-area window through the main window's menu item.
  workarea::frmTemp* ShowWorkArea(QRect geometry = QRect(450, 0, 440, 380)) {
    Main().mnuTemp->trigger();
    auto* w = WorkAreaWindow();
    if (!w) {
      ADD_FAILURE() << "no work-area window";
      return nullptr;
    }
    w->SubWindow()->setGeometry(geometry);
    QApplication::processEvents();
    return w;
  }

  static workarea::frmTemp* WorkAreaWindow() {
    return qobject_cast<workarea::frmTemp*>(app::FindChild(app::Kind::Temp));
  }

  static std::vector<int> Pictures(const ui::ODListBox* list) {
    std::vector<int> out;
    for (int i = 0; i < list->ListCount(); ++i) out.push_back(list->ItemPicture(i));
    return out;
  }

  static std::string Caption(const app::ChildForm* w) { return w->SubWindow()->windowTitle().toStdString(); }

  // Display flags 0 to 4 off: a line is the display name alone.
  static void NamesOnly() {
    for (int i = 0; i < 5; ++i) app::Global().displayFlags[i] = 0;
  }

  void* handle = nullptr;
  FakeLha lha;

 private:
  const app::frmMDI* installedOn_ = nullptr;
};

}  // namespace watest

#include "setup/install.h"

#include <QLabel>
#include <memory>

#include "platform/dosfs.h"
#include "platform/machine.h"
#include "platform/profile.h"
#include "platform/progman.h"
#include "platform/vberror.h"
#include "platform/winapi.h"
#include "setup/frmDest.h"
#include "setup/frmProgress.h"
#include "setup/frmSetup.h"
#include "setup/script.h"
#include "ui/msgbox.h"

namespace setupapp {
namespace {

// The platform's directory answers come through a 128-character buffer, cut at the
// first NUL.
std::string DirectoryAnswer(std::string dir) {
  const size_t nul = dir.find('\0');
  if (nul != std::string::npos) dir.resize(nul);
  if (dir.size() > 127) dir.resize(127);
  return dir;
}

const std::string& TargetDirectory(int kind) {
  const State& s = Global();
  return kind == kWindows ? s.windowsDir : kind == kSystem ? s.systemDir : s.destDir;
}

void ShowProgress(const std::string& from, const std::string& to, const std::string& action) {
  if (frmProgress* p = Global().progress) p->SetFields(from, to, action);
}

ShellChannel* Link() {
  frmSetup* back = Global().background;
  return back ? back->lnkProgman.get() : nullptr;
}

// A failure of the conversation: the platform's text for it, then the end.
int LinkFailure(int e) {
  winapi::MsgBox(vberror::Text(e), winapi::MB_OK | winapi::MB_ICONEXCLAMATION, kTitle);
  EndSetup();
  return e;
}

// The directories named inside a file name ("FORM\TEXT.TXT") are made in the target
// directory when missing, so that a script can install into its own subdirectories.
int MakeNameDirectories(const std::string& targetDir, const std::string& fileName) {
  std::string dir = targetDir;
  size_t i = 0;
  for (size_t j; (j = fileName.find_first_of("\\/", i)) != std::string::npos; i = j + 1) {
    if (j == i) continue;
    dir = JoinPath(dir, fileName.substr(i, j - i));
    if (InstallDirExists(dir) != 0) {
      if (Ended() || MakeInstallDir(dir) != 0) return 1;
    }
  }
  return 0;
}

// The numbered files of one copy section.
void CopySection(const char* section, int kind) {
  std::string value;
  if (ReadScriptValue(section, "File", value) != 0) return;
  const int n = ScriptCount(value);
  for (int i = 1; i <= n && !Ended(); ++i) {
    if (ReadScriptValue(section, std::to_string(i), value) != 0 || !StaysInside(value)) {
      ReadFailure();
      return;
    }
    CopyFile(value, kind);
  }
}

void MakeDirectories() {
  std::string value;
  if (ReadScriptValue("MakeDir", "Dir", value) != 0) return;
  const int n = ScriptCount(value);
  for (int i = 1; i <= n && !Ended(); ++i) {
    if (ReadScriptValue("MakeDir", std::to_string(i), value) != 0 || !StaysInside(value)) {
      ReadFailure();
      return;
    }
    const std::string path = JoinPath(Global().destDir, value);
    if (InstallDirExists(path) != 0 && !Ended()) MakeInstallDir(path);
  }
}

void MakeProgmanGroup() {
  std::string value;
  if (ReadScriptValue("Progman", "Group", value) != 0) {
    ReadFailure();
    return;
  }
  if (value == "NO") return;
  std::string title, groupFile;
  SplitAtComma(value, title, groupFile);
  if (OpenShellLink() != 0) return;
  if (CreateShellGroup(title, groupFile) == 0 && ReadScriptValue("Progman", "File", value) == 0) {
    const int n = ScriptCount(value);
    for (int i = 1; i <= n && !Ended(); ++i) {
      if (ReadScriptValue("Progman", std::to_string(i), value) != 0) {
        ReadFailure();
        break;
      }
      std::string itemTitle, command;
      SplitAtComma(value, itemTitle, command);
      AddShellItem(title, Global().destDir + "\\" + command, itemTitle);
    }
  }
  // The conversation ends however its commands went.
  CloseShellLink();
}

}  // namespace

bool StartSetup(const std::string& sourceDir) {
  ResetState();
  State& s = Global();
  // 1. The medium and its script.
  s.sourceDir = sourceDir;
  s.scriptPath = JoinPath(sourceDir, kScriptName);
  // 2. The Windows and system directories.
  s.windowsDir = DirectoryAnswer(machine::GetWindowsDirectory());
  s.systemDir = DirectoryAnswer(machine::GetSystemDirectory());
  // 3. The application name and the default destination.
  if (ReadScriptValue("SETUP", "AppName", s.appName) != 0 || ReadScriptValue("SETUP", "DefPath", s.destDir) != 0) {
    ReadFailure();
    return false;
  }
  return true;
}

int RunSetup() {
  State& s = Global();
  if (s.ended) return s.exitCode;
  // 4. The background window, then the destination dialog; the script after it.
  auto background = std::make_unique<frmSetup>(s.appName);
  s.background = background.get();
  ui::SetMainWindow(background.get());
  background->show();
  {
    frmDest dialog(background.get());
    dialog.exec();
  }
  if (!s.ended) RunScript();
  background->close();
  s.background = nullptr;
  ui::SetMainWindow(nullptr);
  return s.exitCode;
}

void RunScript() {
  State& s = Global();
  // 1. The progress window.
  auto progress = std::make_unique<frmProgress>(s.background);
  s.progress = progress.get();
  progress->show();
  winapi::DoEvents();
  // 2.-5. The copy sections, the directories and the Program Manager group.
  const char* sections[3] = {"AppDir", "WinDir", "SysDir"};
  {
    // The copies run in one write batch: a profile write made on the way is written
    // once per 250 ms, not once per file. It ends before the group is made, whose
    // store is written under its own lock.
    profile::WriteBatch batch;
    for (int kind = kDestination; kind <= kSystem && !s.ended; ++kind) CopySection(sections[kind], kind);
  }
  if (!s.ended) MakeDirectories();
  if (!s.ended) MakeProgmanGroup();
  // 7. Done.
  progress->close();
  s.progress = nullptr;
  if (s.ended) return;
  winapi::MsgBox("セットアップが完了しました。", winapi::MB_OK | winapi::MB_ICONINFORMATION, kTitle);
  EndSetup(kExitDone);
}

void CopyFile(const std::string& fileName, int kind) {
  const std::string name = TrimBlanks(fileName);
  // 1.-2. Source and target, shown in the progress window.
  const std::string source = JoinPath(Global().sourceDir, name);
  const std::string target = JoinPath(TargetDirectory(kind), name);
  ShowProgress(source, target, "にコピーしています。");
  winapi::DoEvents();
  // 3. A missing source: go on without it, or stop.
  if (InstallFileExists(source) != 0) {
    const int answer = winapi::MsgBox("セットアップに必要なファイル(" + name + ")が有りません。セットアップを継続しますか？",
                                      winapi::MB_YESNO | winapi::MB_ICONEXCLAMATION | winapi::MB_DEFBUTTON2, kTitle);
    if (answer != winapi::IDYES) EndSetup();
    return;
  }
  // 4. An existing target is replaced only when the user says so.
  if (InstallFileExists(target) == 0) {
    if (winapi::MsgBox(target + " を上書きしてもよろしいですか？",
                       winapi::MB_YESNO | winapi::MB_ICONQUESTION | winapi::MB_DEFBUTTON2, kTitle) != winapi::IDYES)
      return;
  } else if (MakeNameDirectories(TargetDirectory(kind), name) != 0) {
    return;
  }
  // 5.-6. The copy (a failure leaves the old target as it was).
  const int e = dosfs::CopyFile(source, target);
  if (e == 0) return;
  if (e == vberror::kPathFileAccess) {
    winapi::MsgBox("ファイル(" + name + ")のコピーができません。", winapi::MB_OK | winapi::MB_ICONINFORMATION, kTitle);
    return;
  }
  winapi::MsgBox(vberror::Text(e), winapi::MB_OK, kRunTimeTitle);
  EndSetup();
}

int OpenShellLink() {
  ShellChannel* link = Link();
  if (!link) return LinkFailure(kNoApplicationResponded);
  if (int e = link->SetLinkTopic("ProgMan|Progman")) return LinkFailure(e);
  if (int e = link->SetLinkMode(kLinkManual)) return LinkFailure(e);
  for (int i = 0; i < 10; ++i) winapi::DoEvents();
  if (int e = link->SetLinkTimeout(200)) {
    CloseShellLink();
    return LinkFailure(e);
  }
  return 0;
}

void CloseShellLink() {
  ShellChannel* link = Link();
  if (!link) return;
  link->SetLinkTimeout(50);  // errors while closing are of no consequence
  link->SetLinkMode(kLinkNone);
}

int CreateShellGroup(const std::string& title, const std::string& groupFile) {
  ShowProgress(title + "グループ", "プログラムマネージャ", "に作成しています。");
  winapi::DoEvents();
  ShellChannel* link = Link();
  if (!link) return LinkFailure(kNoApplicationResponded);
  if (int e = link->LinkExecute("[CreateGroup(" + title + "," + groupFile + ")]")) return LinkFailure(e);
  return 0;
}

int AddShellItem(const std::string& group, const std::string& command, const std::string& itemTitle) {
  ShowProgress(itemTitle, group + "グループ", "に作成しています。");
  winapi::DoEvents();
  ShellChannel* link = Link();
  if (!link) return LinkFailure(kNoApplicationResponded);
  // Each argument as one: a title or command that holds a comma, parenthesis, bracket
  // or quote goes in quotes.
  if (int e = link->LinkExecute("[ShowGroup(" + progman::CommandArgument(group) + ",1)]")) return LinkFailure(e);
  if (int e = link->LinkExecute("[AddItem(" + progman::CommandArgument(command) + "," +
                                progman::CommandArgument(itemTitle) + ")]"))
    return LinkFailure(e);
  return 0;
}

}  // namespace setupapp

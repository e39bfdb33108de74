// The child window of the window tests: it records what the registry and the commands
// ask of it, and its lists are either the platform's directory and file listings of a
// directory on the disk (so that a refresh shows what is on the disk and a directory
// that vanishes fails as in a file window), or given rows of real file names in a
// directory that the disk need not have. Header only, like the fixtures that use it.
#pragma once

#include <gtest/gtest.h>

#include <QSize>
#include <string>
#include <vector>

#include "frame/childform.h"
#include "state/messages.h"
#include "platform/dosfs.h"

namespace testsupport {

class FakeChild : public app::ChildForm {
 public:
  explicit FakeChild(app::Kind kind, QSize size = QSize(240, 160)) : ChildForm(kind) { resize(size); }

  // Re-reads as simply as the window of its kind would when nothing has vanished: a file
  // window its directory list, then the file list on that list's path; the work area its
  // file list; then cmdEnhance. An error is shown and ends the refresh.
  bool Reread() override {
    if (WindowKind() == app::Kind::No) return true;
    int err = 0;
    if (IsFileWindow()) {
      err = RefreshDirList();
      if (err == 0) err = SetFileListPath(DirListPath());
      if (err == 0) err = RefreshFileList();
    } else if (WindowKind() == app::Kind::Temp) {
      err = RefreshFileList();
    }
    if (err != 0) {
      app::ShowError(err);
      return false;
    }
    app::PressRefreshAfterPending(this);
    return true;
  }

  // Puts both lists on a directory of the disk, without logging it. With allFiles,
  // hidden and system files are listed too, so that rows stay put when attributes change.
  void Show(const std::string& dir, bool allFiles = false) {
    filFile.SetShowHidden(allFiles);
    filFile.SetShowSystem(allFiles);
    EXPECT_EQ(dirDir.SetPath(dir), 0);
    EXPECT_EQ(filFile.SetPath(dir), 0);
  }
  // Shows given rows of real file names in a directory instead of the disk's listings.
  void ShowRows(const std::string& dir, std::vector<std::string> names) {
    fixed_ = true;
    directory_ = dir;
    rows_ = std::move(names);
  }

  int RefreshDirList() override {
    log.push_back("RefreshDirList");
    return fixed_ || dirDir.Path().empty() ? 0 : dirDir.Refresh();
  }
  std::string DirListPath() const override { return fixed_ ? directory_ : dirDir.Path(); }
  int SetDirListPath(const std::string& p) override {
    log.push_back("SetDirListPath " + p + " [" + Tag() + "]");
    return fixed_ ? 0 : dirDir.SetPath(p);
  }
  std::string FileListPath() const override { return fixed_ ? directory_ : filFile.Path(); }
  int SetFileListPath(const std::string& p) override {
    log.push_back("SetFileListPath " + p);
    return fixed_ ? 0 : filFile.SetPath(p);
  }
  int RefreshFileList() override {
    log.push_back("RefreshFileList");
    return fixed_ || filFile.Path().empty() ? 0 : filFile.Refresh();
  }
  void PressRefresh() override {
    log.push_back("cmdEnhance");
    ++refreshes;
  }
  void RepaintPanes() override { log.push_back("RepaintPanes"); }
  void Relayout() override { ++relayouts; }
  void SetSplitter(double x) override { splitter = x; }
  double Splitter() const override { return splitter; }

  int FileListRow() const override { return current; }
  int TreeRow() const override { return treeRow; }
  std::string SelectedNames() const override {
    std::string out;
    for (int r : selected) out += " " + FileNameOfRow(r);
    return out;
  }
  std::string FileNameOfRow(int row) const override {
    if (fixed_) return row >= 0 && row < static_cast<int>(rows_.size()) ? rows_[row] : std::string();
    return row >= 0 && row < filFile.ListCount() ? filFile.List(row) : std::string();
  }

  // The tree lists the directory's ancestors from the root, the directory itself, then
  // its subdirectories: tree row q is directory listing index q + RootOffset().
  int RootOffset() const {
    int r = -1;
    while (!dirDir.List(r - 1).empty()) --r;
    return r;
  }
  std::string CurrentTreeDirectory() const override { return treeRow < 0 ? "" : dirDir.List(treeRow + RootOffset()); }
  // The tree row of a directory ("" rows are not found): -1 when it is not listed.
  int TreeRowOf(const std::string& path) const {
    const int r = RootOffset();
    for (int q = 0; q + r < dirDir.ListCount(); ++q)
      if (dosfs::Normalize(dirDir.List(q + r)) == dosfs::Normalize(path)) return q;
    return -1;
  }
  // The files and the tree as listed, for comparisons.
  std::vector<std::string> Files() const {
    std::vector<std::string> out;
    for (int i = 0; i < filFile.ListCount(); ++i) out.push_back(filFile.List(i));
    return out;
  }
  std::vector<std::string> Tree() const {
    std::vector<std::string> out;
    for (int q = RootOffset(); q < dirDir.ListCount(); ++q) out.push_back(dirDir.List(q));
    return out;
  }

  dosfs::DirListing dirDir;
  dosfs::FileListing filFile;
  std::vector<std::string> log;  // what was asked, in order
  std::vector<int> selected;     // selected rows
  int current = -1;              // the file list's current row
  int treeRow = -1;
  int refreshes = 0;  // presses of cmdEnhance
  int relayouts = 0;
  double splitter = 0;

 private:
  bool fixed_ = false;
  std::string directory_;
  std::vector<std::string> rows_;
};

}  // namespace testsupport

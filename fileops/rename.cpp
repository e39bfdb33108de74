#include "fileops/rename.h"

#include "frame/registry.h"
#include "fileops/namelist.h"
#include "names/longname.h"
#include "platform/cp932.h"
#include "platform/dosfs.h"
#include "platform/vberror.h"

namespace fileops {

namespace {

// The directory as the map's sections are written: its trailing "\" becomes a blank.
std::string MapDirectory(std::string dir) {
  if (!dir.empty()) dir.back() = ' ';
  return dir;
}

}  // namespace

int CountDots(const std::string& text) { return CountPieces(text, '.') - 1; }

std::string DotPiece(const std::string& text, int n) { return NthPiece(text, '.', n); }

bool IsShortNameForm(const std::string& text) {
  const int dots = CountDots(text);
  if (dots > 1) return false;
  if (cp932::ByteLength(DotPiece(text, 1)) > 8) return false;
  return dots == 0 || cp932::ByteLength(DotPiece(text, 2)) <= 3;
}

void RenameFile(const std::string& oldName, const std::string& newName, const std::string& dir) {
  if (IsShortNameForm(newName)) {
    // The file stays in its directory: a name with a path in it is no file name.
    if (newName.find_first_of("\\/:") != std::string::npos) {
      ReportFileError(vberror::kBadFileName);
      return;
    }
    if (int err = dosfs::RenameFile(dir + oldName, dir + newName)) {
      ReportFileError(err);
      return;
    }
    // The old name's entry goes with the old name: it would label a later file of
    // that name. The renamed file is shown under its new real name.
    if (!names::RemoveLongName(MapDirectory(dir), oldName)) app::ShowWriteFailure();
  } else {
    if (!dosfs::FileExists(dir + oldName)) {
      ReportFileError(vberror::kFileNotFound);
      return;
    }
    if (!names::SetLongName(MapDirectory(dir), oldName, newName)) app::ShowWriteFailure();
  }
  app::RefreshSameDirectory();
}

}  // namespace fileops

/*
 * Cuts paths and name lists apart with plain character searches, and asks child windows for the
 * names they show. The word routines are the piece routines with a space as separator, so counts
 * and positions agree between them. The window queries accept nullptr and then answer with an
 * empty text.
 */
#include "fileops/namelist.h"

#include "frame/childform.h"
#include "frame/registry.h"
#include "platform/dospath.h"
#include "platform/vberror.h"
#include "platform/winapi.h"

namespace fileops {

std::string SplitPath(const std::string& path, std::string& fileName) {
  const std::string::size_type slash = path.rfind('\\');
  if (slash == std::string::npos) {
    fileName = path;
    return {};
  }
  fileName = path.substr(slash + 1);
  return path.substr(0, slash);
}

int CountPieces(const std::string& text, char separator) {
  int n = 1;
  for (char c : text)
    if (c == separator) ++n;
  return n;
}

// Skips n - 1 separators, then takes the text up to the next one. For "A..B" split at ".", piece 2
// starts and ends at 2 and is "", piece 3 is "B". An empty piece and one past the end look the
// same; CountPieces tells them apart.
std::string NthPiece(const std::string& text, char separator, int n) {
  std::string::size_type start = 0;
  for (int i = 1; i < n; ++i) {
    const std::string::size_type at = text.find(separator, start);
    if (at == std::string::npos) return {};
    start = at + 1;
  }
  const std::string::size_type end = text.find(separator, start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

int CountWords(const std::string& list) { return CountPieces(list, ' '); }

std::string NthWord(const std::string& list, int n) { return NthPiece(list, ' ', n); }

std::string TrimBlanks(const std::string& text) {
  const std::string::size_type first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  // Both positions are inclusive, hence the + 1: " A B " has first 1 and last 3, so 3 characters
  // remain.
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

int GetSelectedNames(const app::ChildForm* window, std::string& list) {
  list = window ? TrimBlanks(window->SelectedNames()) : std::string();
  return 0;
}

int GetSelectedNames(std::string& list) { return GetSelectedNames(app::ActiveChild(), list); }

int GetCurrentName(const app::ChildForm* window, std::string& name) {
  name.clear();
  if (!window) return 1;
  const int row = window->FileListRow();
  // A negative row means the list has no current entry.
  if (row < 0) return 1;
  name = window->FileNameOfRow(row);
  return name.empty() ? 1 : 0;
}

std::string WindowDirectory(const app::ChildForm* window) {
  if (!window) return {};
  return dospath::WithBackslash(window->FileListPath());
}

void ReportFileError(int number) {
  const bool badName = number == vberror::kFileNotFound || number == vberror::kPathFileAccess ||
                       number == vberror::kPathNotFound;
  ShowMessage(badName ? std::string(kBadFileName) : vberror::Text(number));
}

}  // namespace fileops

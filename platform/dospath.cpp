/*
 * Edits DOS paths purely as strings and keeps one process-wide map from drive letter to current
 * directory.
 */
#include "platform/dospath.h"

#include <map>

namespace dospath {
namespace {

std::map<char, std::string>& CurrentDirectories() {
  static std::map<char, std::string> dirs;
  return dirs;
}

}  // namespace

std::string WithBackslash(std::string path) {
  if (path.empty() || path.back() != '\\') path += '\\';
  return path;
}

std::string ParentDirectory(std::string path) {
  // The size test spares "C:\", whose own backslash then becomes the cut.
  if (path.size() > 3 && path.back() == '\\') path.pop_back();
  const size_t cut = path.find_last_of('\\');
  if (cut == std::string::npos) return path;
  return path.substr(0, cut + 1);
}

std::string CurrentDirectory(char drive) {
  // Uses find because operator[] would insert an empty path, which later calls would return
  // instead of the root.
  auto it = CurrentDirectories().find(drive);
  if (it != CurrentDirectories().end()) return it->second;
  return std::string(1, drive) + ":\\";
}

void SetCurrentDirectory(char drive, const std::string& path) { CurrentDirectories()[drive] = path; }

void ResetCurrentDirectories() { CurrentDirectories().clear(); }

}  // namespace dospath

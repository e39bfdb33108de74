/*
 * Builds the full path, then picks the way to open it from the extension and the active window.
 */
#include "fileops/open.h"

#include "frame/registry.h"
#include "fileops/extensions.h"
#include "fileops/namelist.h"
#include "platform/shell.h"
#include "platform/vberror.h"

namespace fileops {

void OpenFileByType(std::string& name, const std::string& directory) {
  const std::string trimmed = TrimBlanks(name);
  // A name without "." has no extension and never matches a list.
  const bool hasExtension = trimmed.find('.') != std::string::npos;
  const std::string ext = ExtensionText(trimmed);

  const std::string dir = TrimBlanks(directory);
  // Trimming serves only the test for a final "\"; the path is joined from the untrimmed texts.
  name = (!dir.empty() && dir.back() == '\\') ? directory + name : directory + "\\" + name;

  if (hasExtension && IsAssociatedExtension(ext)) {
    shell::ShellExecute("open", name, "", directory, kShowRestore);
    return;
  }
  // Reached only when the extension is not associated, so a document goes to the shell even from
  // the Program Manager window.
  if ((hasExtension && IsProgramExtension(ext)) || app::IsKind(app::ActiveChild(), app::Kind::Pm)) {
    if (int err = shell::StartProgram(name)) ShowMessage(vberror::Text(err));
  }
}

}  // namespace fileops

// The command E: every file of an archive into one directory, without the stored
// directories, replacing files of the same name.
#pragma once

#include <string>

#include "lha/output.h"

namespace lha {

// archiveHost: the archive's host path; archiveDos its DOS path (for messages);
// destDos / destHost: the destination directory (DOS path without the trailing "\",
// and its host path). Returns an LHA_* result; every step is reported in out.
int ExtractAll(const std::string& archiveHost, const std::string& archiveDos, const std::string& destDos,
               const std::string& destHost, Output& out);

}  // namespace lha

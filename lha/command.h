// The library's command line: a command letter, then paths, blanks between them, a
// path with blanks in double quotes. CP932 as the caller passes it.
#pragma once

#include <string>
#include <vector>

namespace lha {

// Splits a command line into words (UTF-8), quotes removed. False when the line is not
// valid CP932 or a quote is not closed.
bool SplitCommandLine(const char* line, std::vector<std::string>& words);

}  // namespace lha

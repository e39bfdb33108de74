// Real file names for new documents: eight digits YYMMDDNN from the current date and a
// two-digit counter, a dot and the template's extension (95122402.TXT is the third new
// text file of 24 December 1995).
#pragma once

#include <functional>
#include <string>

namespace names {

// A calendar date: year (four digits), month 1..12, day 1..31.
struct Date {
  int year = 0;
  int month = 0;
  int day = 0;
};

// Where the generator reads the current date: the local date of the system clock
// unless another source has been set (tests fix the date this way). An empty source
// brings back the system clock. Returns the previous source (empty for the clock).
using DateSource = std::function<Date()>;
DateSource SetDateSource(DateSource source);
// The current date from that source.
Date Today();

// The name a file gets from a real file name that ends with a dot (an empty extension):
// DOS drops that dot, so "95122400." is the file 95122400. Other names are returned as
// they are.
std::string NameOnDisk(const std::string& realName);

// realName := the first of YYMMDD00.ext to YYMMDD99.ext (today's date, ext given without
// the dot, possibly empty) that neither a file nor a directory of the directory has; when all 100 exist, the
// last one tried (YYMMDD99.ext). Without an extension the names end with the dot
// (95122400.) and the files tested are those of NameOnDisk.
void MakeRealName(const std::string& directory, const std::string& extension, std::string& realName);

}  // namespace names

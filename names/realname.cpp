/*
 * Finds the first free dated file name in a directory. MakeRealName takes the date from Today,
 * which prefers the function kept in Source() over the system clock, and tests each candidate in
 * the form NameOnDisk gives it.
 */
#include "names/realname.h"

#include <cstdio>
#include <ctime>

#include "names/longname.h"
#include "platform/dosfs.h"

namespace names {
namespace {

DateSource& Source() {
  static DateSource source;
  return source;
}

Date SystemDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0, so 95 and 11 become 1995 and 12.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace

DateSource SetDateSource(DateSource source) {
  DateSource previous = std::move(Source());
  Source() = std::move(source);
  return previous;
}

Date Today() { return Source() ? Source()() : SystemDate(); }

std::string NameOnDisk(const std::string& realName) {
  if (realName.size() >= 2 && realName.back() == '.' && realName[realName.size() - 2] != '.')
    return realName.substr(0, realName.size() - 1);
  return realName;
}

void MakeRealName(const std::string& directory, const std::string& extension, std::string& realName) {
  const Date today = Today();
  std::string dir = directory;
  EnsureTrailingBackslash(dir);
  for (int counter = 0; counter <= 99; ++counter) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d%02d%02d%02d", today.year % 100, today.month % 100, today.day % 100,
                  counter);
    realName = std::string(digits) + "." + extension;
    // A directory under the name takes it as much as a file: the dialog would refuse it.
    const std::string path = dir + NameOnDisk(realName);
    // When counter 99 is taken too, the loop ends with that name and no signal, so callers must
    // test the result again.
    if (FileExists(path) == 1 && !dosfs::DirectoryExists(path)) return;
  }
}

}  // namespace names

/*
 * Checks the message texts looked up by error number and the mapping of errno values to such
 * numbers.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/vberror.h"

TEST(VbError, TextsOfTheNumbersTheProgramMeets) {
  EXPECT_EQ(vberror::Text(53), "ファイルが見つかりません。");
  for (int n : {5, 52, 53, 57, 58, 61, 67, 68, 70, 71, 74, 75, 76}) {
    EXPECT_FALSE(vberror::Text(n).empty()) << n;
    // A bracketed number such as (57) is taken as the sign of a missing text.
    EXPECT_EQ(vberror::Text(n).find("(" + std::to_string(n) + ")"), std::string::npos) << n << " has no own text";
  }
  EXPECT_NE(vberror::Text(999).find("999"), std::string::npos);
}

TEST(VbError, HostFailuresMapToTheFileStatementsNumbers) {
  struct {
    int err;
    // Splits ENOENT: 53 when only the file is absent, 76 when its directory is.
    bool dirMissing;
    int number;
  } cases[] = {
      {ENOENT, false, 53}, {ENOENT, true, 76}, {ENOTDIR, false, 76}, {EISDIR, false, 75}, {ENOTEMPTY, false, 75},
      {EACCES, false, 70}, {EROFS, false, 70},  {ENOSPC, false, 61}, {EEXIST, false, 58},  {EXDEV, false, 74},
      {EIO, false, 57},
  };
  for (const auto& c : cases) EXPECT_EQ(vberror::FromErrno(c.err, c.dirMissing), c.number) << c.err;
}

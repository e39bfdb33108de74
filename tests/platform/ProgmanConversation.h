// One conversation with the Program Manager service per call, as a client opens it: a
// command string executed, or an item requested ("(none)" when nothing answered).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/progman.h"

namespace testsupport {

inline progman::Status Exec(const std::string& commands) {
  progman::Conversation c;
  EXPECT_EQ(c.Open(1000), progman::kDone);
  return c.Execute(commands);
}

inline std::string Req(const std::string& item, progman::Status expect = progman::kDone) {
  progman::Conversation c;
  EXPECT_EQ(c.Open(1000), progman::kDone);
  std::string answer = "(none)";
  EXPECT_EQ(c.Request(item, answer), expect) << item;
  return answer;
}

}  // namespace testsupport

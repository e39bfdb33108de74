// A scripted message-box responder for tests: records every box and answers from a
// queue. A box that arrives when the queue is empty fails the test (and is answered
// OK / No), unless the responder was told to accept any box.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/winapi.h"

namespace testsupport {

struct Box {
  std::string text;
  int style = 0;
  std::string title;
};

class ScriptedMsgBox {
 public:
  ScriptedMsgBox();   // installs itself
  ~ScriptedMsgBox();  // restores the previous handler; fails the test for unused answers

  // Queues the answer to the next box (IDOK, IDYES, IDNO).
  ScriptedMsgBox& Answer(int result);
  // Boxes without a queued answer are answered OK (plain box) or No (question) and
  // recorded, without failing the test.
  ScriptedMsgBox& AcceptAny(bool on = true);

  const std::vector<Box>& Boxes() const { return boxes_; }
  size_t Count() const { return boxes_.size(); }
  std::vector<std::string> Texts() const;
  void Clear() { boxes_.clear(); }

 private:
  int OnBox(const std::string& text, int style, const std::string& title);
  std::deque<int> answers_;
  std::vector<Box> boxes_;
  bool acceptAny_ = false;
  winapi::MsgBoxHandler previous_;
};

}  // namespace testsupport

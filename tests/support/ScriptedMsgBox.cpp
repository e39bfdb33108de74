/*
 * Each box goes through OnBox, which records it and then takes the oldest queued answer. The
 * constructor keeps the handler it displaces and the destructor reinstalls it, so nested
 * responders must end in reverse order of creation.
 */
#include "tests/support/ScriptedMsgBox.h"

#include <gtest/gtest.h>

namespace testsupport {

ScriptedMsgBox::ScriptedMsgBox() {
  previous_ = winapi::SetMsgBoxHandler(
      [this](const std::string& text, int style, const std::string& title) { return OnBox(text, style, title); });
}

ScriptedMsgBox::~ScriptedMsgBox() {
  winapi::SetMsgBoxHandler(previous_);
  EXPECT_TRUE(answers_.empty()) << answers_.size() << " queued message-box answers were not used";
}

ScriptedMsgBox& ScriptedMsgBox::Answer(int result) {
  answers_.push_back(result);
  return *this;
}

ScriptedMsgBox& ScriptedMsgBox::AcceptAny(bool on) {
  acceptAny_ = on;
  return *this;
}

std::vector<std::string> ScriptedMsgBox::Texts() const {
  std::vector<std::string> out;
  for (const Box& b : boxes_) out.push_back(b.text);
  return out;
}

int ScriptedMsgBox::OnBox(const std::string& text, int style, const std::string& title) {
  boxes_.push_back({text, style, title});
  // The low four bits of the style select the buttons, so a Yes/No box that also has an icon still
  // counts as a question.
  bool question = (style & 0x0F) == winapi::MB_YESNO;
  if (answers_.empty()) {
    if (!acceptAny_) ADD_FAILURE() << "unexpected message box: [" << title << "] " << text << " (style " << style << ")";
    return question ? winapi::IDNO : winapi::IDOK;
  }
  int r = answers_.front();
  answers_.pop_front();
  return r;
}

}  // namespace testsupport

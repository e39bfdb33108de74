/*
 * Forwards message boxes and event pumping to replaceable handlers, with a fallback while none is
 * installed.
 */
#include "platform/winapi.h"

#include <cstdio>
#include <utility>

namespace winapi {
namespace {
MsgBoxHandler& CurrentMsgBox() {
  static MsgBoxHandler handler;
  return handler;
}
PumpHandler& CurrentPump() {
  static PumpHandler handler;
  return handler;
}
}  // namespace

int MsgBox(const std::string& text, int style, const std::string& title) {
  if (CurrentMsgBox()) return CurrentMsgBox()(text, style, title);
  std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
  // The low four bits hold the button set: 4 + 32 = 36 masks to 4, so that question gets IDNO.
  return (style & 0x0F) == MB_YESNO ? IDNO : IDOK;
}

void DoEvents() {
  if (CurrentPump()) CurrentPump()();
}

MsgBoxHandler SetMsgBoxHandler(MsgBoxHandler handler) { return std::exchange(CurrentMsgBox(), std::move(handler)); }
PumpHandler SetPumpHandler(PumpHandler handler) { return std::exchange(CurrentPump(), std::move(handler)); }

}  // namespace winapi

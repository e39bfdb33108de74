/*
 * Holds short DDE conversations with Program Manager over an endpoint that the caller supplies and
 * that carries the conversation's state. A caller opens, sends its commands or request, then
 * closes. CreateProgmanGroup runs that whole sequence on the main window's endpoint.
 */
#include "progman/channel.h"

#include <initializer_list>

#include "frame/frmMDI.h"
#include "state/messages.h"
#include "frame/registry.h"
#include "platform/cp932.h"
#include "platform/winapi.h"
#include "ui/ddelink.h"

namespace pm {
namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

int OpenProgmanLink(ui::DdeLink& link, const std::string& item) {
  if (int err = link.SetLinkTopic(kProgmanTopic)) return err;
  if (item != kNoItem) {
    if (int err = link.SetLinkItem(item)) return err;
  }
  // Topic and item must be set by now, since this step opens the conversation.
  if (int err = link.SetLinkMode(ui::LINK_MANUAL)) return err;
  for (int i = 0; i < kOpenPumps; ++i) winapi::DoEvents();
  return link.SetLinkTimeout(kOpenTimeout);
}

void CloseProgmanLink(ui::DdeLink& link) {
  // Errors while closing are ignored: the conversation ends in any case.
  (void)link.SetLinkTimeout(kCloseTimeout);
  (void)link.SetLinkMode(ui::LINK_NONE);
}

int ExecuteAll(ui::DdeLink& link, std::initializer_list<std::string> commands) {
  // Commands carried out before the failing one are not undone.
  for (const std::string& command : commands)
    if (int err = link.LinkExecute(command)) return err;
  return 0;
}

std::string GroupFileName(const std::string& title) {
  // Whole characters from the end while their code-page bytes stay within eight.
  size_t start = title.size();
  size_t bytes = 0;
  while (start > 0) {
    size_t begin = start - 1;
    while (begin > 0 && IsContinuation(static_cast<unsigned char>(title[begin]))) --begin;
    const size_t width = cp932::ByteLength(std::string_view(title).substr(begin, start - begin));
    // "あいうえA" counts 1 + 2 + 2 + 2 = 7 from the end; "あ" would make 9, so the name is "いうえA.GRP".
    if (bytes + width > 8) break;
    bytes += width;
    start = begin;
  }
  return title.substr(start) + ".GRP";
}

void CreateProgmanGroup(const std::string& title, const std::string& file) {
  app::frmMDI* main = app::MainForm();
  if (!main || !main->Label1) return;
  ui::DdeLink& link = *main->Label1;
  int err = OpenProgmanLink(link, kNoItem);
  if (err == 0) err = link.LinkExecute("[CreateGroup(" + title + "," + file + ")]");
  // Runs after a failed open too, as the time-out step can fail with the link already up, and
  // before the error is shown.
  CloseProgmanLink(link);
  if (err) app::ShowError(err);
  app::RefreshAllWindows();
}

}  // namespace pm

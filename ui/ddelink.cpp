/*
 * Runs a link control's conversation with the Program Manager service. Topic, item and time-out
 * are just stored; choosing a mode other than none checks the topic and opens the conversation,
 * which commands and requests then use. mode_ leaves LINK_NONE only after a successful open, so a
 * failed attempt can simply be repeated.
 */
#include "ui/ddelink.h"

#include "platform/cp932.h"
#include "platform/vberror.h"

namespace ui {
namespace {

// The longest wait a time-out of -1 stands for, in tenths of a second.
constexpr int kLongestWait = 65535;

LinkObserver& Observer() {
  static LinkObserver observer;
  return observer;
}

void Notify(const char* operation, const std::string& text) {
  if (Observer()) Observer()(operation, text);
}

}  // namespace

LinkObserver SetLinkObserver(LinkObserver observer) {
  LinkObserver previous = std::move(Observer());
  Observer() = std::move(observer);
  return previous;
}

DdeLink::DdeLink(QWidget* parent) : QWidget(parent) { hide(); }

DdeLink::~DdeLink() {
  if (mode_ != LINK_NONE) Notify("close", "");
  conversation_.Close();
}

int DdeLink::SetLinkTopic(const std::string& topic) {
  if (mode_ != LINK_NONE) {
    Notify("close", "");
    conversation_.Close();
    mode_ = LINK_NONE;
  }
  topic_ = topic;
  return 0;
}

int DdeLink::SetLinkItem(const std::string& item) {
  item_ = item;
  return 0;
}

int DdeLink::SetLinkTimeout(int tenths) {
  if (tenths < -1 || tenths > kLongestWait) return vberror::kInvalidPropertyValue;
  timeout_ = tenths;
  return 0;
}

int DdeLink::SetLinkMode(int mode) {
  if (mode < LINK_NONE || mode > LINK_NOTIFY) return vberror::kInvalidPropertyValue;
  if (mode == LINK_NONE) {
    // Setting none on a closed link still succeeds, but the observer hears no second close.
    if (mode_ != LINK_NONE) Notify("close", "");
    conversation_.Close();
    mode_ = LINK_NONE;
    return 0;
  }
  if (mode_ != LINK_NONE) {  // already open: only the kind of link changes
    mode_ = mode;
    return 0;
  }
  Notify("open", topic_);
  // The split is at the first bar, so "ProgMan|Progman|x" fails below because its second half is
  // "Progman|x". Case does not matter in either half.
  size_t bar = topic_.find('|');
  if (bar == std::string::npos) return vberror::kDdeBadTopic;
  if (!cp932::EqualNoCaseUtf8(topic_.substr(0, bar), "ProgMan") ||
      !cp932::EqualNoCaseUtf8(topic_.substr(bar + 1), "Progman"))
    return vberror::kDdeNoApplication;
  // Tenths become milliseconds in the call: the initial 50 gives 5000, and -1 gives 65535 tenths,
  // or 6553500.
  int tenths = timeout_ < 0 ? kLongestWait : timeout_;
  switch (conversation_.Open(tenths * 100)) {
    case progman::kDone: break;
    case progman::kBusy: return vberror::kDdeTimeout;
    default: return vberror::kDdeNoApplication;
  }
  mode_ = mode;
  return 0;
}

int DdeLink::LinkExecute(const std::string& command) {
  Notify("execute", command);
  if (mode_ == LINK_NONE || !conversation_.IsOpen()) return vberror::kDdeNoChannel;
  return conversation_.Execute(command) == progman::kDone ? 0 : vberror::kDdeRefused;
}

int DdeLink::LinkRequest() {
  Notify("request", item_);
  if (mode_ == LINK_NONE || !conversation_.IsOpen()) return vberror::kDdeNoChannel;
  // The answer goes into a local first, so a refused request leaves the earlier text_ untouched.
  std::string answer;
  if (conversation_.Request(item_, answer) != progman::kDone) return vberror::kDdeRefused;
  text_ = answer;
  return 0;
}

}  // namespace ui

// The conversation endpoint: the link properties and operations that a control of the
// platform carries for dynamic data exchange, talking to the Program Manager service
// (platform/progman.h), the only application that answers here.
//
//   SetLinkTopic("ProgMan|Progman")   application and topic
//   SetLinkItem("PROGMAN")            the item a request asks for
//   SetLinkMode(LINK_MANUAL)          opens the conversation: takes the service's lock,
//                                     waiting at most LinkTimeout
//   LinkExecute("[ShowGroup(Work,1)]") sends a command
//   LinkRequest()                     the item's data becomes Text()
//   SetLinkTimeout(50)                tenths of a second (-1: the longest wait)
//   SetLinkMode(LINK_NONE)            ends the conversation
//
// Every operation returns 0 or the platform's run-time error number (platform/vberror.h):
// 282 no application answered (another topic, no Windows directory), 285 the command or
// request was refused (nothing changed) or the store could not be written, 286 the
// service stayed busy for the whole time-out, 293 no conversation is open, 297 a topic
// without "|", 380 a property value out of range. Destroying the endpoint ends its
// conversation.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "platform/progman.h"

namespace ui {

// Link modes, as the platform numbers them. Automatic and notify links open a
// conversation like a manual one; the data moves only when requested.
enum : int { LINK_NONE = 0, LINK_AUTOMATIC = 1, LINK_MANUAL = 2, LINK_NOTIFY = 3 };

// Watches every conversation of the process (tests record the exact texts sent this
// way): called with "open" and the topic, "execute" and the command, "request" and the
// item, "close" and "", before the operation runs. Returns the previous observer.
using LinkObserver = std::function<void(const std::string& operation, const std::string& text)>;
LinkObserver SetLinkObserver(LinkObserver observer);

class DdeLink : public QWidget {
  Q_OBJECT
 public:
  // An invisible control.
  explicit DdeLink(QWidget* parent = nullptr);
  ~DdeLink() override;

  const std::string& LinkTopic() const { return topic_; }
  // Changing the topic ends an open conversation (the link mode becomes none).
  int SetLinkTopic(const std::string& topic);

  const std::string& LinkItem() const { return item_; }
  int SetLinkItem(const std::string& item);

  int LinkMode() const { return mode_; }
  int SetLinkMode(int mode);

  // Tenths of a second; 50 until set.
  int LinkTimeout() const { return timeout_; }
  int SetLinkTimeout(int tenths);

  int LinkExecute(const std::string& command);
  int LinkRequest();

  // The control's text: a request's answer arrives here.
  const std::string& Text() const { return text_; }
  void SetText(const std::string& text) { text_ = text; }

 private:
  progman::Conversation conversation_;
  std::string topic_, item_, text_;
  int mode_ = LINK_NONE;
  int timeout_ = 50;
};

}  // namespace ui

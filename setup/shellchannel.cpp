#include "setup/shellchannel.h"

#include <QPointer>
#include <utility>

#include "ui/ddelink.h"

namespace setupapp {
namespace {

// No Program Manager service to talk to: a conversation cannot be opened.
class NoShellChannel : public ShellChannel {
 public:
  int SetLinkTopic(const std::string&) override { return 0; }
  int SetLinkMode(int mode) override { return mode == kLinkNone ? 0 : kNoApplicationResponded; }
  int SetLinkTimeout(int) override { return 0; }
  int LinkExecute(const std::string&) override { return kNoApplicationResponded; }
};

// The endpoint control of the windowing layer. It belongs to the owner window and goes
// with this channel (or with the window, whichever goes first).
class DdeShellChannel : public ShellChannel {
 public:
  explicit DdeShellChannel(QWidget* owner) : link_(new ui::DdeLink(owner)) {}
  ~DdeShellChannel() override { delete link_.data(); }
  int SetLinkTopic(const std::string& topic) override {
    return link_ ? link_->SetLinkTopic(topic) : kNoApplicationResponded;
  }
  int SetLinkMode(int mode) override { return link_ ? link_->SetLinkMode(mode) : kNoApplicationResponded; }
  int SetLinkTimeout(int tenths) override {
    return link_ ? link_->SetLinkTimeout(tenths) : kNoApplicationResponded;
  }
  int LinkExecute(const std::string& command) override {
    return link_ ? link_->LinkExecute(command) : kNoApplicationResponded;
  }

 private:
  QPointer<ui::DdeLink> link_;
};

ShellChannelFactory& Factory() {
  static ShellChannelFactory factory;
  return factory;
}

}  // namespace

std::unique_ptr<ShellChannel> MakeShellChannel(QWidget* owner) {
  if (Factory()) {
    if (auto channel = Factory()(owner)) return channel;
  }
  return std::make_unique<NoShellChannel>();
}

ShellChannelFactory SetShellChannelFactory(ShellChannelFactory factory) {
  return std::exchange(Factory(), std::move(factory));
}

std::unique_ptr<ShellChannel> MakeDdeShellChannel(QWidget* owner) { return std::make_unique<DdeShellChannel>(owner); }

}  // namespace setupapp

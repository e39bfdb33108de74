#include "setup/shellchannel.h"

#include <utility>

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

}  // namespace setupapp

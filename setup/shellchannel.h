// The installer's conversation with the Program Manager service: the endpoint control
// of the background window, seen through the four things the installer does with it
// (topic, link mode, answer time-out, execute). Every operation returns 0 or the
// platform's run-time error number.
//
// The endpoint is made by a factory, so that the windowing layer's conversation
// endpoint can be plugged in; until one is, the default endpoint answers the opening
// of a conversation with "no application responded" (error 282).
#pragma once

#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace setupapp {

// Run-time error of a conversation that no application answered.
inline constexpr int kNoApplicationResponded = 282;

// Link modes.
enum : int { kLinkNone = 0, kLinkManual = 2 };

class ShellChannel {
 public:
  virtual ~ShellChannel() = default;
  virtual int SetLinkTopic(const std::string& topic) = 0;  // "ProgMan|Progman"
  virtual int SetLinkMode(int mode) = 0;                   // manual opens, none ends
  virtual int SetLinkTimeout(int tenths) = 0;              // answer time-out
  virtual int LinkExecute(const std::string& command) = 0; // one command
};

// Makes the endpoint owned by a window of the installer.
using ShellChannelFactory = std::function<std::unique_ptr<ShellChannel>(QWidget* owner)>;

// The endpoint for a window: from the installed factory, else the default one.
std::unique_ptr<ShellChannel> MakeShellChannel(QWidget* owner);

// Installs a factory (nullptr: the default endpoint); returns the previous one.
ShellChannelFactory SetShellChannelFactory(ShellChannelFactory factory);

// The windowing layer's conversation endpoint (ui/ddelink.h), talking to the Program
// Manager service, as a control of the owner window: the factory the program installs.
std::unique_ptr<ShellChannel> MakeDdeShellChannel(QWidget* owner);

}  // namespace setupapp

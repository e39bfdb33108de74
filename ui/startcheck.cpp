/*
 * Answers the informational options and judges from arguments and environment whether a display
 * can be reached, before any application object exists. CheckDisplay is the outer call: it asks
 * HasDisplay, which tests each candidate plug-in through PluginReachable, and prints
 * NoDisplayMessage on failure. No connection to a display server is attempted.
 */
#include "ui/startcheck.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ui {

namespace {

// An unset variable and an empty one both give an empty view. The view points into the
// environment, so it must not be kept across a change of that variable.
std::string_view Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string_view(v) : std::string_view();
}

bool WaylandReachable() {
  if (!Env("WAYLAND_DISPLAY").empty()) return true;
  // Without WAYLAND_DISPLAY the Wayland client library connects to "wayland-0" in the
  // user's run-time directory.
  const std::string_view runtime = Env("XDG_RUNTIME_DIR");
  if (runtime.empty()) return false;
  struct stat st;
  // Only a socket counts; a regular file of that name does not.
  return stat((std::string(runtime) + "/wayland-0").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// One plug-in name with its options ("xcb", "wayland-egl", "offscreen:fontengine=...").
bool PluginReachable(std::string_view spec) {
  // "offscreen:fontengine=x" gives "offscreen"; without a colon, find returns npos and substr
  // keeps the whole text.
  const std::string_view name = spec.substr(0, spec.find(':'));
  if (name.starts_with("xcb")) return !Env("DISPLAY").empty();
  if (name.starts_with("wayland")) return WaylandReachable();
  return true;
}

}  // namespace

// The first of the two options on the command line decides; later ones are not looked at.
int AnswerInfoOption(int argc, char** argv, std::string_view helpText, std::string_view versionText) {
  for (int i = 1; i < argc; ++i) {
    std::string_view text;
    if (std::strcmp(argv[i], "--help") == 0) text = helpText;
    else if (std::strcmp(argv[i], "--version") == 0) text = versionText;
    else continue;
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    // Output is buffered, so a write error such as a full disk may show only at the flush; both
    // results decide the status.
    return written && std::fflush(stdout) == 0 ? 0 : 1;
  }
  return -1;
}

bool HasDisplay(int argc, char** argv) {
  std::string_view platform = Env("QT_QPA_PLATFORM");
  // Stopping one short of argc ignores a trailing "-platform" without a value. When the option is
  // repeated, the last one wins, and it overrides the environment variable.
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) platform = argv[i + 1];
  }
  if (platform.empty()) return !Env("DISPLAY").empty() || WaylandReachable();
  // A list of plug-ins separated by ";" is tried in order.
  while (!platform.empty()) {
    const size_t end = platform.find(';');
    const std::string_view one = platform.substr(0, end);
    // For "wayland;offscreen" without Wayland, the first entry fails and the second succeeds.
    // Empty entries are skipped, so a value of just ";" ends in false.
    if (!one.empty() && PluginReachable(one)) return true;
    if (end == std::string_view::npos) break;
    platform.remove_prefix(end + 1);
  }
  return false;
}

std::string NoDisplayMessage(std::string_view program, std::string_view instead) {
  const std::string p(program), cmd(instead);
  if (cmd.empty()) {
    return p + ": グラフィック画面が必要です (X11 または Wayland のディスプレイが見つかりません)。\n" + p +
           ": a graphical display is needed (no X11 or Wayland display was found).\n";
  }
  return p + ": グラフィック画面が必要ですが (X11 または Wayland のディスプレイが見つかりません)、表示なしでは \"" + cmd +
         "\" を実行できます。\n" + p + ": a graphical display is needed (no X11 or Wayland display was found); without one, run \"" +
         cmd + "\" instead.\n";
}

bool CheckDisplay(int argc, char** argv, std::string_view program, std::string_view instead) {
  if (HasDisplay(argc, argv)) return true;
  const std::string text = NoDisplayMessage(program, instead);
  std::fwrite(text.data(), 1, text.size(), stderr);
  return false;
}

}  // namespace ui

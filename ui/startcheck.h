// What a windowed program checks before it creates its application object: the
// informational options that answer on the command line (--help, --version), and
// whether a graphical display can be reached at all. Without one the windowing system
// would end the process with its own diagnostics (and a core dump); the programs say
// instead what is missing and what can be run without a display.
#pragma once

#include <string>
#include <string_view>

namespace ui {

// Whether "--help" or "--version" is among the arguments: prints helpText or
// versionText to standard output and returns the exit status (0, or 1 when standard
// output could not be written). Returns -1 when neither is given.
int AnswerInfoOption(int argc, char** argv, std::string_view helpText, std::string_view versionText);

// Whether the windowing system can open windows, judged from the platform plug-in it
// will use (a "-platform" argument, else QT_QPA_PLATFORM) and the display variables:
// X11 needs DISPLAY, Wayland needs WAYLAND_DISPLAY or the default socket in
// XDG_RUNTIME_DIR, the default plug-in either; plug-ins without a display server
// (offscreen, minimal, framebuffers, ...) always can. Only certain failures count: a
// display that is named but does not answer is left to the windowing system.
bool HasDisplay(int argc, char** argv);

// The text for starting `program` without a display: one sentence in Japanese, then
// the same in English, each on its own line. `instead` is the command that works
// without a display (e.g. "folvane --report"); empty when there is none.
std::string NoDisplayMessage(std::string_view program, std::string_view instead);

// HasDisplay; when there is none, prints NoDisplayMessage to standard error and
// returns false (the caller then ends with a non-zero status).
bool CheckDisplay(int argc, char** argv, std::string_view program, std::string_view instead);

}  // namespace ui

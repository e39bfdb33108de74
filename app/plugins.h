// The parts of the program that plug into the frame: the factories of the child windows,
// the loader of the shell's extension lists, and the work behind the main window's
// commands. The program runs this before it opens the main window.
#pragma once

namespace app {

void PlugInWindows();

}  // namespace app

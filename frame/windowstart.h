// The start-up steps that need the windows (creating and restoring the main window and
// its child windows, testing the archive library, showing the main window), and the
// program's run until the main window closes. The steps that need no window
// (app/startup.h) run before.
#pragma once

#include <functional>

namespace app {

class frmMDI;

// Reads the shell's program-extension and associated-extension lists (step 12); set by
// the part of the program that keeps them. Without it the step does nothing.
void SetExtensionLoader(std::function<void()> loader);

// Runs right after the main window is created (step 7), before anything is restored:
// the parts of the program that do the commands' work plug into its hooks here.
void SetMainWindowSetup(std::function<void(frmMDI&)> setup);

// Creates the main window, adapts the status bar to the display font, reads the
// settings that need the main window, reopens the child windows through the registry,
// tests the archive library, loads the hint balloon and shows the main window. Needs
// the application object. The caller owns the window.
frmMDI* OpenMainWindow();

// Creates the application object unless there is one, installs the windowing
// handlers, runs OpenMainWindow and then the program until the main window has closed
// (its closing steps are the stop sequence). Returns the exit code.
int RunWindowed(int argc, char** argv);

}  // namespace app

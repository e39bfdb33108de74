// The signals that end a session: SIGTERM (a logout or a shutdown), SIGHUP (the terminal
// went away) and SIGINT (Ctrl+C). Each closes the program's main window the way a user's
// close does, from the event loop, so that the stop sequence runs and every pending
// profile edit is written before the program ends.
#pragma once

#include <QWidget>
#include <functional>

namespace ui {

// From now on the three signals close the window that window() gives when the event
// loop handles the signal (nullptr: there is none, nothing happens). Called once, with
// the application object made; later calls change nothing.
void CloseOnTermination(std::function<QWidget*()> window);

}  // namespace ui

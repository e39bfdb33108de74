// Another program's changes in the directories the windows show. The DOS layer watches
// the directories it has listed and takes in what the host reports of them; from the
// moment the program listens, each report makes the windows look at it when the program
// is idle: a window whose directory was reported changed since it listed it is read
// again (RereadReportedWindows), every other window stays as it is.
#pragma once

class QObject;

namespace app {

// Starts listening for the rest of the program's run (owner: the main window, whose end
// ends it).
void ListenToChangeReports(QObject* owner);

}  // namespace app

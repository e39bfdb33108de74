// The desktop's opener replaced by a recorder for one test: FOLVANE_OPENER names a
// script in the test machine that appends its argument (the host path of the document)
// as one line to a record. The destructor puts the opener back.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/support/TestMachine.h"

namespace testsupport {

class RecordingOpener {
 public:
  explicit RecordingOpener(const TestMachine& machine)
      : record_(machine.Root() + "/opened.txt"), script_(machine.Root() + "/opener.sh") {
    TestMachine::WriteHostFile(script_, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + record_ + "\"\n");
    ::chmod(script_.c_str(), 0755);
    ::setenv("FOLVANE_OPENER", script_.c_str(), 1);
  }
  ~RecordingOpener() { ::unsetenv("FOLVANE_OPENER"); }
  RecordingOpener(const RecordingOpener&) = delete;
  RecordingOpener& operator=(const RecordingOpener&) = delete;

  // The record once the detached opener has written `lines` lines (or after 5 s).
  std::string WaitForLines(int lines) const {
    std::string text;
    for (int i = 0; i < 500; ++i) {
      std::ifstream in(record_, std::ios::binary);
      text.assign(std::istreambuf_iterator<char>(in), {});
      if (std::count(text.begin(), text.end(), '\n') >= lines) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return text;
  }

 private:
  std::string record_, script_;
};

}  // namespace testsupport

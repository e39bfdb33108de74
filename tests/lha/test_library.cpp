// The library's settings, its running flag and what it exports.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "tests/lha/LhaFixture.h"

namespace {

using lhatest::Library;
using lhatest::LhaTest;

TEST(LhaLibrary, VersionAndSettingsOfTheProcess) {
  const Library& l = Library::Get();
  ASSERT_NE(l.GetVersion, nullptr);
  EXPECT_EQ(l.GetVersion(), 110);
  EXPECT_EQ(l.GetRunning(), 0);
  // The start values.
  EXPECT_EQ(l.GetBackGroundMode(), 0);
  EXPECT_EQ(l.GetCursorMode(), 1);
  EXPECT_EQ(l.GetCursorInterval(), 80);
  EXPECT_EQ(l.SetBackGroundMode(1), 1);
  EXPECT_EQ(l.GetBackGroundMode(), 1);
  EXPECT_EQ(l.SetCursorMode(0), 1);
  EXPECT_EQ(l.GetCursorMode(), 0);
  EXPECT_EQ(l.SetCursorInterval(120), 1);
  EXPECT_EQ(l.GetCursorInterval(), 120);
  EXPECT_EQ(l.SetCursorInterval(-1), 0);
  EXPECT_EQ(l.GetCursorInterval(), 120);
  // Another process has its own settings.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    void* so = dlopen(LHA_DLL, RTLD_NOW | RTLD_LOCAL);
    auto interval = so ? reinterpret_cast<int (*)()>(dlsym(so, "LhaGetCursorInterval")) : nullptr;
    _exit(interval && interval() == 120 ? 0 : 1);  // a fork shares the loaded library's state
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  l.SetBackGroundMode(0);
  l.SetCursorMode(1);
  l.SetCursorInterval(80);
}

// LhaGetRunning is non-zero while LHA runs, and a second call meanwhile is refused: the
// archive is a pipe, so the first call waits until the test writes to it.
TEST_F(LhaTest, RunningWhileTheCommandRuns) {
  const Library& l = Library::Get();
  const std::string fifo = machine.HostPath("C:\\DL\\PIPE.LZH");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::atomic<int> result{-1};
  std::thread worker([&] { result = l.Run("E C:\\DL\\PIPE.LZH C:\\FOLVANE\\TEMP\\", nullptr, 0); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!l.GetRunning() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  EXPECT_EQ(l.GetRunning(), 1);
  char out[256] = {};
  EXPECT_EQ(l.Run("E C:\\DL\\PIPE.LZH C:\\FOLVANE\\TEMP\\", out, sizeof out), LHA_ERROR_BUSY);
  EXPECT_NE(cp932::ToUtf8Lossy(out).find("ほかの処理を実行中です。"), std::string::npos);
  const int fd = open(fifo.c_str(), O_WRONLY);  // lets the first call go on
  ASSERT_GE(fd, 0);
  close(fd);
  worker.join();
  EXPECT_EQ(result.load(), LHA_ERROR_OPEN);  // a pipe is no archive file
  EXPECT_EQ(l.GetRunning(), 0);
}

// Only the library's own functions are exported; the platform layer inside stays private.
TEST(LhaLibrary, ExportsOnlyItsFunctions) {
  FILE* nm = popen("nm -D --defined-only \"" LHA_DLL "\"", "r");
  ASSERT_NE(nm, nullptr);
  std::vector<std::string> names;
  char line[512];
  while (std::fgets(line, sizeof line, nm)) {
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    const size_t space = s.rfind(' ');
    const std::string type = s.size() > 17 ? s.substr(17, 1) : "";
    if (type == "T" || type == "D" || type == "B" || type == "W" || type == "V")
      names.push_back(s.substr(space + 1));
  }
  pclose(nm);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"LHA", "LhaGetBackGroundMode", "LhaGetCursorInterval", "LhaGetCursorMode",
                                             "LhaGetRunning", "LhaGetVersion", "LhaSetBackGroundMode",
                                             "LhaSetCursorInterval", "LhaSetCursorMode"}));
}

}  // namespace

// Shared pieces of the archive-library tests: LHA.DLL loaded as a program loads it,
// a temporary machine with a download directory and the work area, and the files a
// directory holds.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "lha/lhaapi.h"
#include "platform/cp932.h"
#include "tests/support/LzhWriter.h"
#include "tests/support/TestMachine.h"

namespace lhatest {

namespace fs = std::filesystem;

// Runs f in a child process and returns its exit status (f's result), or -1.
inline int InChild(const std::function<int()>& f) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) _exit(f());
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The library's functions, from the built LHA.DLL.
struct Library {
  int (*GetVersion)() = nullptr;
  int (*GetRunning)() = nullptr;
  int (*GetBackGroundMode)() = nullptr;
  int (*SetBackGroundMode)(int) = nullptr;
  int (*GetCursorMode)() = nullptr;
  int (*SetCursorMode)(int) = nullptr;
  int (*GetCursorInterval)() = nullptr;
  int (*SetCursorInterval)(int) = nullptr;
  int (*Run)(const char*, char*, int) = nullptr;

  static const Library& Get() {
    static const Library lib = Load();
    return lib;
  }

 private:
  template <typename F>
  static void Find(void* so, const char* name, F& f) {
    f = reinterpret_cast<F>(dlsym(so, name));
    if (!f) ADD_FAILURE() << "LHA.DLL has no " << name;
  }
  static Library Load() {
    Library l;
    void* so = dlopen(LHA_DLL, RTLD_NOW | RTLD_LOCAL);
    if (!so) {
      ADD_FAILURE() << "cannot load " << LHA_DLL << ": " << dlerror();
      return l;
    }
    Find(so, "LhaGetVersion", l.GetVersion);
    Find(so, "LhaGetRunning", l.GetRunning);
    Find(so, "LhaGetBackGroundMode", l.GetBackGroundMode);
    Find(so, "LhaSetBackGroundMode", l.SetBackGroundMode);
    Find(so, "LhaGetCursorMode", l.GetCursorMode);
    Find(so, "LhaSetCursorMode", l.SetCursorMode);
    Find(so, "LhaGetCursorInterval", l.GetCursorInterval);
    Find(so, "LhaSetCursorInterval", l.SetCursorInterval);
    Find(so, "LHA", l.Run);
    return l;
  }
};

struct Result {
  int code = -1;
  std::string output;  // UTF-8
};

// Runs a command line given in UTF-8 (passed as CP932, as a program passes it).
inline Result Lha(const std::string& utf8Command, int size = 65536) {
  std::string command;
  EXPECT_TRUE(cp932::FromUtf8(utf8Command, command)) << utf8Command;
  std::string buffer(static_cast<size_t>(size > 0 ? size : 1), '\x7F');
  Result r;
  r.code = Library::Get().Run(command.c_str(), size > 0 ? buffer.data() : nullptr, size);
  if (size > 0) r.output = cp932::ToUtf8Lossy(buffer.c_str());
  return r;
}

// Every file under a host directory (relative path -> content); links as "-> target".
inline std::map<std::string, std::string> Files(const std::string& root) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const std::string rel = it->path().lexically_relative(root).string();
    if (it->is_symlink(ec)) {
      out[rel] = "-> " + fs::read_symlink(it->path(), ec).string();
    } else if (it->is_regular_file(ec)) {
      out[rel] = testsupport::TestMachine::ReadHostFile(it->path().string());
    } else if (it->is_directory(ec)) {
      out[rel + "/"] = "";
    } else {
      out[rel] = "(special)";
    }
  }
  return out;
}

class LhaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(Library::Get().Run, nullptr);
    work = machine.MakeDir("C:\\FOLVANE\\TEMP");
    machine.MakeDir("C:\\DL");
  }

  // Writes an archive at C:\DL\<name> and extracts it into the work area.
  Result Extract(const std::string& bytes, const std::string& name = "TEST.LZH") {
    machine.WriteFile("C:\\DL\\" + name, bytes);
    return Lha("E C:\\DL\\" + name + " C:\\FOLVANE\\TEMP\\");
  }
  Result Extract(const std::vector<testsupport::LzhEntry>& entries) {
    return Extract(testsupport::LzhArchive(entries));
  }

  std::map<std::string, std::string> Work() const { return Files(work); }

  testsupport::TestMachine machine;
  std::string work;
};

}  // namespace lhatest

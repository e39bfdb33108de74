// Runs a program in a child process and catches what it writes, for the tests that
// start the installer or the installed programs.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace setuptest {

struct ProgramResult {
  int status = -1;       // exit code, -1 when it did not exit normally
  std::string out, err;  // standard output and error
};

inline std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs argv (found on PATH when argv[0] has no slash); `dir` holds the captured output;
// `prepare` runs in the child first (environment changes).
inline ProgramResult RunProgram(const std::string& dir, std::vector<std::string> argv,
                                const std::function<void()>& prepare = {}) {
  const std::string out = dir + "/stdout", err = dir + "/stderr";
  pid_t pid = fork();
  if (pid == 0) {
    if (prepare) prepare();
    if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(126);
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ProgramResult r;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadWhole(out);
  r.err = ReadWhole(err);
  return r;
}

}  // namespace setuptest

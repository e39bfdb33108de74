// The Program Manager service's conversations: the store's lock, shared within the
// process, and the execute and request operations a conversation carries out.
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "platform/cp932.h"
#include "platform/progman_internal.h"

namespace progman {

using namespace internal;

namespace {

// ---- the lock ----

// The store's lock, shared by the conversations of one process: the first takes it,
// the last releases it. A child process made by fork never uses its parent's hold.
struct Held {
  int fd = -1;
  int count = 0;
  pid_t pid = 0;
};
std::mutex gLockMutex;
std::map<std::string, Held> gLocks;
std::mutex gStoreMutex;  // one operation of the store at a time within the process

void AfterForkInChild() {
  // The child's copies of the descriptors share the parent's locks: close them so that
  // the parent's release is a release, and so that the child takes locks of its own.
  for (auto& [path, h] : gLocks) {
    if (h.fd >= 0) close(h.fd);
    h.fd = -1;
    h.count = 0;
  }
}

void InstallForkHandler() {
  static std::once_flag once;
  std::call_once(once, [] { pthread_atfork(nullptr, nullptr, AfterForkInChild); });
}

}  // namespace

std::vector<Group> ReadStore() {
  std::lock_guard<std::mutex> lock(gStoreMutex);
  return GroupsOf(LoadStore());
}

Status Conversation::Open(int timeoutMs) {
  if (IsOpen()) return kDone;
  InstallForkHandler();
  std::string win = WindowsHost();
  if (win.empty()) return kUnavailable;
  std::string path = win + "/" + kLockName;
  std::lock_guard<std::mutex> lock(gLockMutex);
  Held& h = gLocks[path];
  if (h.count > 0 && h.pid == getpid()) {
    ++h.count;
    lockFd_ = h.fd;
    lockPath_ = path;
    active_.clear();
    return kDone;
  }
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return kUnavailable;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) {
      close(fd);
      return kUnavailable;
    }
    auto now = std::chrono::steady_clock::now();
    if (timeoutMs >= 0 && now >= deadline) {
      close(fd);
      return kBusy;
    }
    auto wait = std::chrono::milliseconds(5);
    if (timeoutMs >= 0) wait = std::min(wait, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now) +
                                                  std::chrono::milliseconds(1));
    std::this_thread::sleep_for(wait);
  }
  h.fd = fd;
  h.count = 1;
  h.pid = getpid();
  lockFd_ = fd;
  lockPath_ = path;
  active_.clear();
  return kDone;
}

void Conversation::Close() {
  if (!IsOpen()) return;
  std::lock_guard<std::mutex> lock(gLockMutex);
  auto it = gLocks.find(lockPath_);
  if (it != gLocks.end() && it->second.fd == lockFd_ && it->second.pid == getpid() && --it->second.count <= 0) {
    flock(it->second.fd, LOCK_UN);
    close(it->second.fd);
    gLocks.erase(it);
  }
  lockFd_ = -1;
  lockPath_.clear();
  active_.clear();
}

Status Conversation::Execute(const std::string& commands) {
  if (!IsOpen()) return kRefused;
  std::vector<Command> parsed;
  if (!ParseCommands(commands, parsed)) return kRefused;
  std::lock_guard<std::mutex> lock(gStoreMutex);
  Store st = LoadStore();
  if (st.winHost.empty()) return kUnavailable;
  {  // the whole string is checked before anything is written
    Store trial = st;
    std::string active = active_;
    bool changed = false;
    for (const Command& c : parsed)
      if (Status s = Run(c, trial, active, false, changed); s != kDone) return s;
  }
  bool changed = false;
  Status result = kDone;
  for (const Command& c : parsed)
    if ((result = Run(c, st, active_, true, changed)) != kDone) break;
  if (changed) WriteMirror(GroupsOf(st));
  return result;
}

Status Conversation::Request(const std::string& item, std::string& answer) {
  if (!IsOpen() || item.empty()) return kRefused;
  std::lock_guard<std::mutex> lock(gStoreMutex);
  Store st = LoadStore();
  if (st.winHost.empty()) return kUnavailable;
  // A title in quotes names a group, whatever its text reads as otherwise.
  std::string title = item;
  const bool quoted = Unenclose(item, title);
  if (!quoted && cp932::EqualNoCaseUtf8(item, "PROGMAN")) {
    std::string text;
    for (const StoredGroup& g : st.groups) text += g.g.title + "\r\n";
    answer = text;
    return kDone;
  }
  StoredGroup* g = FindGroup(st.groups, title);
  if (!g) return kRefused;
  std::string text = Enclose(g->g.title) + "," + DosFileOf(g->g.file) + "," + std::to_string(g->g.items.size()) + "\r\n";
  for (const Item& it : g->g.items) {
    std::string program, rest;
    SplitCommandLine(it.command, program, rest);
    text += Enclose(it.name) + "," + Enclose(it.command) + "," + it.directory + "," +
            (it.iconPath.empty() ? program : it.iconPath) + "," + std::to_string(it.x) + "," + std::to_string(it.y) +
            "," + std::to_string(it.iconIndex) + "," + std::to_string(it.hotKey) + "," + std::to_string(it.minimise) +
            "\r\n";
  }
  answer = text;
  return kDone;
}


}  // namespace progman

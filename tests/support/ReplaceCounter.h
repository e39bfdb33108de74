// Counts the times a file is replaced (renamed into place, or written and closed) in its
// directory, from the host's change notifications: how often a loop rewrote a map.
#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace testsupport {

class ReplaceCounter {
 public:
  explicit ReplaceCounter(const std::string& hostFile)
      : name_(std::filesystem::path(hostFile).filename().string()) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    inotify_add_watch(fd_, std::filesystem::path(hostFile).parent_path().c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
  }
  ~ReplaceCounter() { close(fd_); }
  ReplaceCounter(const ReplaceCounter&) = delete;
  ReplaceCounter& operator=(const ReplaceCounter&) = delete;

  int Count() {
    alignas(inotify_event) char buf[65536];
    for (ssize_t n; (n = read(fd_, buf, sizeof buf)) > 0;) {
      for (ssize_t i = 0; i < n;) {
        auto* ev = reinterpret_cast<inotify_event*>(buf + i);
        if (ev->len > 0 && name_ == ev->name) ++count_;
        i += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
      }
    }
    return count_;
  }

 private:
  std::string name_;
  int fd_ = -1;
  int count_ = 0;
};

}  // namespace testsupport

// A few threads that decode files of an archive at the same time, each with buffers of
// its own. Jobs run in the order they are given; the caller waits for the one it needs.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "lha/decode.h"

namespace lha {

class Workers {
 public:
  // A job: runs on a worker with that worker's buffers.
  using Job = std::function<void(DecodeBuffers&)>;

  explicit Workers(int count) : count_(count) {}
  ~Workers();
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  int Count() const { return count_; }
  // Queues a job; false when no thread could be started for it (the caller runs it).
  bool Submit(Job job);
  // Waits until done() holds; done is read under the lock that Finished takes.
  void WaitFor(const std::function<bool()>& done);
  // What a job calls last, with what it sets for WaitFor's condition inside mark.
  void Finished(const std::function<void()>& mark);

 private:
  void Loop(DecodeBuffers& buffers);

  int count_;
  std::mutex mutex_;
  std::condition_variable work_, finished_;
  std::deque<Job> jobs_;
  std::vector<std::thread> threads_;
  bool quit_ = false;
};

}  // namespace lha

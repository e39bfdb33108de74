/*
 * Queues jobs for threads started on demand, each with its own decode buffers, while one mutex
 * guards the queue, the quit flag and the state that Finished changes and WaitFor tests.
 */
#include "lha/workers.h"

#include <memory>
#include <system_error>

namespace lha {

Workers::~Workers() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  work_.notify_all();
  for (auto& t : threads_) t.join();
}

bool Workers::Submit(Job job) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Threads are started as jobs come, up to the count.
  if (threads_.size() < static_cast<size_t>(count_)) {
    auto buffers = std::make_unique<DecodeBuffers>();
    try {
      threads_.emplace_back([this, b = std::move(buffers)] { Loop(*b); });
    } catch (const std::system_error&) {
      // With at least one thread running, the job can still be queued for it; only with none is it
      // refused.
      if (threads_.empty()) return false;
    }
  }
  jobs_.push_back(std::move(job));
  work_.notify_one();
  return true;
}

void Workers::WaitFor(const std::function<bool()>& done) {
  std::unique_lock<std::mutex> lock(mutex_);
  finished_.wait(lock, done);
}

void Workers::Finished(const std::function<void()>& mark) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    mark();
  }
  finished_.notify_all();
}

void Workers::Loop(DecodeBuffers& buffers) {
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      work_.wait(lock, [this] { return quit_ || !jobs_.empty(); });
      // Quitting ends a thread only once the queue is empty, so jobs already submitted run before
      // the destructor's join returns.
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job(buffers);
  }
}

}  // namespace lha

/*
 * Runs posted jobs one at a time on a single thread. post() appends under the mutex and wakes the
 * thread; run() waits for a job or the stop flag; the destructor sets the flag, empties the queue
 * and joins.
 */
#include "app/command_worker.h"

#include <cstdio>
#include <exception>
#include <utility>

namespace zelkor {

// thread_ is the last member declared, so the mutex, condition, queue and flag are built before
// run() starts on the new thread.
CommandWorker::CommandWorker() : thread_([this] { run(); }) {}

CommandWorker::~CommandWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  thread_.join();
}

void CommandWorker::post(Job job) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    queue_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void CommandWorker::run() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    // Thread entry: a job that throws is reported and the queue goes on.
    try {
      job();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "command thread: %s\n", error.what());
    }
  }
}

}  // namespace zelkor

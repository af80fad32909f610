// CommandWorker: the one command thread. Calls are run to completion one at a time in the
// order they were posted, so a command that waits on the server never holds up the window's
// event loop, and no two commands ever overlap.
// Ownership: the worker owns its thread and its queue. The destructor lets the running job end,
// drops the jobs not yet started and joins the thread; the program itself never destroys it
// (the process ends with the loop).
// Thread contract: post() may be called from any thread; jobs run on the worker's thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace zelkor {

class CommandWorker {
 public:
  using Job = std::function<void()>;

  CommandWorker();
  ~CommandWorker();
  CommandWorker(const CommandWorker&) = delete;
  CommandWorker& operator=(const CommandWorker&) = delete;

  // Queues a job behind every job posted before it.
  void post(Job job);

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> queue_;  // guarded by mutex_
  bool stopping_ = false;  // guarded by mutex_
  std::thread thread_;
};

}  // namespace zelkor

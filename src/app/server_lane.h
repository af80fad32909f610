// ServerLane: the thread on which the page's calls that talk to the server run (see
// command_lane.h), one at a time in arrival order, so that a slow or hung server holds up only
// other server calls and never the command thread's local work. A call of a shared command (the
// heartbeat, the sync) that arrives while one of the same command is queued or running is not
// queued again: it waits for that call and receives the same answer, so the 15-second poll never
// stacks heartbeats behind a server that does not answer.
// Ownership: the lane owns its thread and its queue. The destructor lets the running call end,
// drops the calls not yet started (their `done` is destroyed uncalled, which the shell's reply
// turns into a rejection) and joins the thread.
// Thread contract: submit() from any thread. `run` runs on the lane's thread; `done` is called
// there too, after the call, outside the lane's lock, once for every submit that shared it.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zelkor {

class ServerLane {
 public:
  // A call's answer as the page receives it: resolved or rejected, with a JSON text.
  struct Answer {
    bool ok = false;
    std::string json;
  };
  using Run = std::function<Answer()>;
  using Done = std::function<void(const Answer&)>;

  ServerLane();
  ~ServerLane();
  ServerLane(const ServerLane&) = delete;
  ServerLane& operator=(const ServerLane&) = delete;

  // Queues `run` for the command `name` behind every call submitted before it. When `shared` and
  // a call of the same name is queued or running, `run` is dropped and `done` receives that
  // call's answer instead.
  void submit(std::string name, bool shared, Run run, Done done);

 private:
  struct Call {
    std::string name;
    bool shared = false;
    Run run;
    std::vector<Done> waiting;  // guarded by the lane's mutex_
  };

  void loop();
  // The queued or running shared call of `name`, or null. Caller holds mutex_.
  Call* shared_call(const std::string& name);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::unique_ptr<Call>> queue_;  // guarded by mutex_
  std::unique_ptr<Call> running_;            // guarded by mutex_
  bool stopping_ = false;                    // guarded by mutex_
  std::thread thread_;
};

}  // namespace zelkor

// ServerLane: the threads on which the page's calls that talk to the server run (see
// command_lane.h), so that a slow or hung server holds up only server calls and never the command
// thread's local work. Each kind has a line of its own, so that no call waits behind another
// kind: the heartbeat one thread, the sync one thread, every other call (login, the panel relay,
// backup status, the server snapshot) the relay threads, taking calls in arrival order.
// A heartbeat arriving while one is queued or running shares that call's answer, so the page's
// poll never stacks heartbeats behind a server that does not answer. A sync arriving while one is
// queued shares it; one arriving while a sync runs waits for one follow-up run, which starts after
// the running one and so sends what was recorded meanwhile. The relay's queue is bounded: a call
// beyond it is answered at once with a network failure that was never sent.
// Ownership: the lane owns its threads and queues. The destructor lets the running calls end,
// drops the calls not yet started (their `done` is destroyed uncalled, which the shell's reply
// turns into a rejection) and joins the threads.
// Thread contract: submit() from any thread. `run` runs on a thread of its line; `done` is called
// there too, after the call, outside the lane's lock, once for every submit that shared it; a call
// refused by a full queue has its `done` called on the submitting thread before submit returns.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/command_lane.h"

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

  struct Options {
    // Each of the page's timers keeps at most one request out; with a thread for each and more,
    // a cashier's action never waits behind the polls of a server that does not answer.
    std::size_t relay_threads = 8;
    // Relay calls waiting to start beyond which a new one is refused. The page's timers each keep
    // at most one request out, so only a fault reaches it.
    std::size_t relay_queue_bound = 32;
  };

  ServerLane();
  explicit ServerLane(Options options);
  ~ServerLane();
  ServerLane(const ServerLane&) = delete;
  ServerLane& operator=(const ServerLane&) = delete;

  // Queues `run` for the command `name` on the line of `lane` (a lane that is not the server's
  // is taken as `server`), sharing a call of the same name as that lane says (see above).
  void submit(std::string name, CommandLane lane, Run run, Done done);

  // The answer of a relay call refused by the full queue: a network failure, nothing sent.
  static Answer queue_full_answer();

 private:
  struct Call {
    std::string name;
    Run run;
    std::vector<Done> waiting;  // guarded by the lane's mutex_
  };
  struct Line {
    CommandLane lane = CommandLane::server;
    std::condition_variable wake;
    std::deque<std::unique_ptr<Call>> queue;     // guarded by the lane's mutex_
    std::vector<std::unique_ptr<Call>> running;  // guarded by the lane's mutex_
    std::vector<std::thread> threads;            // started by the constructor, joined by ~
  };

  Line& line_of(CommandLane lane);
  void start(Line& line, CommandLane lane, std::size_t threads);
  void loop(Line& line);
  // The call that a new one of `name` on `line` joins, or null. Caller holds mutex_.
  Call* joined_call(Line& line, const std::string& name);

  const Options options_;
  std::mutex mutex_;
  bool stopping_ = false;  // guarded by mutex_
  Line heartbeat_;
  Line sync_;
  Line relay_;
};

}  // namespace zelkor

/*
 * Runs each submitted server call on the worker threads of one of three lines (heartbeat, sync,
 * relay), all guarded by the single mutex_. submit() picks the line and either adds the caller's
 * done to a call it may join or queues a new Call, then wakes one thread. loop() moves a call from
 * queue to running, runs it outside the lock, then takes its waiting list under the lock and
 * answers every waiter outside it. The destructor sets stopping_, empties the queues, wakes and
 * joins every thread.
 */
#include "app/server_lane.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <utility>

#include "api/api_texts.h"
#include "core/app_error.h"
#include "surface/answers_from_results.h"
#include "surface/command_answer.h"

namespace zelkor {

ServerLane::ServerLane() : ServerLane(Options{}) {}

ServerLane::ServerLane(Options options) : options_(options) {
  start(heartbeat_, CommandLane::server_heartbeat, 1);
  start(sync_, CommandLane::server_sync, 1);
  // Heartbeat and sync get one thread each; a relay_threads of 0 is raised to 1 so the relay queue
  // is always drained.
  start(relay_, CommandLane::server, std::max<std::size_t>(options_.relay_threads, 1));
}

ServerLane::~ServerLane() {
  // Calls already running finish and answer their waiters; their threads then see stopping_ and
  // return.
  std::vector<std::deque<std::unique_ptr<Call>>> dropped;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // Each queue is swapped with a fresh empty deque, so no thread can take a call after this
    // point.
    for (Line* line : {&heartbeat_, &sync_, &relay_}) dropped.emplace_back().swap(line->queue);
  }
  for (Line* line : {&heartbeat_, &sync_, &relay_}) {
    line->wake.notify_all();
    for (std::thread& thread : line->threads) thread.join();
  }
  // `dropped` goes here, outside the lock: the replies it holds answer the page themselves.
}

void ServerLane::start(Line& line, CommandLane lane, std::size_t threads) {
  line.lane = lane;
  // Threads hold the Line by reference; Lines are members, so they outlive every thread the
  // destructor joins.
  for (std::size_t i = 0; i < threads; ++i)
    line.threads.emplace_back([this, &line] { loop(line); });
}

ServerLane::Line& ServerLane::line_of(CommandLane lane) {
  switch (lane) {
    case CommandLane::server_heartbeat:
      return heartbeat_;
    case CommandLane::server_sync:
      return sync_;
    default:
      // CommandLane::server and any lane not named above both land here.
      return relay_;
  }
}

ServerLane::Call* ServerLane::joined_call(Line& line, const std::string& name) {
  // Relay calls never join. Example: a sync runs, a second sync is queued as a new call, and a
  // third joins that queued one.
  if (line.lane == CommandLane::server) return nullptr;
  for (const auto& call : line.queue) {
    if (call->name == name) return call.get();
  }
  // A running sync has already read what it sends: a later caller waits for the next run.
  if (line.lane == CommandLane::server_heartbeat) {
    for (const auto& call : line.running) {
      if (call->name == name) return call.get();
    }
  }
  return nullptr;
}

ServerLane::Answer ServerLane::queue_full_answer() {
  // Built through answer_error, so a refused call reaches the page like any network failure marked
  // not sent.
  const CommandAnswer answer =
      answer_error(AppError::network_told(std::string(kQueueFullText),
                                     "too many server calls are waiting; this one was not sent")
                       .with_delivery(Delivery::not_sent));
  return Answer{answer.resolved, answer.json};
}

void ServerLane::submit(std::string name, CommandLane lane, Run run, Done done) {
  Line& line = line_of(lane);
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    if (Call* call = joined_call(line, name)) {
      call->waiting.push_back(std::move(done));
      return;
    }
    // Only relay is bounded: with a bound of 32 and 32 relay calls queued, the 33rd is refused.
    if (&line != &relay_ || line.queue.size() < options_.relay_queue_bound) {
      auto call = std::make_unique<Call>();
      call->name = std::move(name);
      call->run = std::move(run);
      call->waiting.push_back(std::move(done));
      line.queue.push_back(std::move(call));
      // Cleared explicitly because a moved-from std::function is not guaranteed empty; the check
      // below tells accepted from refused.
      run = nullptr;
    }
  }
  if (run) {
    // Called after the lock is released, so a done that calls submit again does not deadlock on
    // mutex_.
    done(queue_full_answer());
    return;
  }
  line.wake.notify_one();
}

void ServerLane::loop(Line& line) {
  for (;;) {
    Call* call = nullptr;
    Run run;
    {
      std::unique_lock lock(mutex_);
      line.wake.wait(lock, [this, &line] { return stopping_ || !line.queue.empty(); });
      if (stopping_) return;
      // Moved to running before it runs so a heartbeat arriving meanwhile can join it; the Call
      // stays in place while the vector grows.
      line.running.push_back(std::move(line.queue.front()));
      line.queue.pop_front();
      call = line.running.back().get();
      run = std::move(call->run);
    }
    // Thread entry: a call that throws is answered with the failure and the lane goes on.
    Answer answer;
    try {
      answer = run();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "server thread: %s\n", error.what());
      answer = Answer{false, json_string_text(std::string("command failed: ") + error.what())};
    }
    std::vector<Done> waiting;
    {
      std::lock_guard lock(mutex_);
      // Taking the waiters and erasing the call in one lock section means no submit can join it
      // after its list is taken.
      waiting.swap(call->waiting);
      std::erase_if(line.running, [call](const auto& held) { return held.get() == call; });
    }
    // Every waiter gets the same answer; a done that throws is logged and does not stop the others
    // or the thread.
    for (const Done& done : waiting) {
      try {
        done(answer);
      } catch (const std::exception& error) {
        std::fprintf(stderr, "server thread: %s\n", error.what());
      }
    }
  }
}

}  // namespace zelkor

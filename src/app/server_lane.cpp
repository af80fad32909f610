#include "app/server_lane.h"

#include <cstdio>
#include <exception>
#include <utility>

#include "surface/command_answer.h"

namespace zelkor {

ServerLane::ServerLane() : thread_([this] { loop(); }) {}

ServerLane::~ServerLane() {
  std::deque<std::unique_ptr<Call>> dropped;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    dropped.swap(queue_);
  }
  wake_.notify_all();
  thread_.join();
  // `dropped` goes here, outside the lock: the replies it holds answer the page themselves.
}

ServerLane::Call* ServerLane::shared_call(const std::string& name) {
  if (running_ && running_->shared && running_->name == name) return running_.get();
  for (const auto& call : queue_) {
    if (call->shared && call->name == name) return call.get();
  }
  return nullptr;
}

void ServerLane::submit(std::string name, bool shared, Run run, Done done) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    if (shared) {
      if (Call* call = shared_call(name)) {
        call->waiting.push_back(std::move(done));
        return;
      }
    }
    auto call = std::make_unique<Call>();
    call->name = std::move(name);
    call->shared = shared;
    call->run = std::move(run);
    call->waiting.push_back(std::move(done));
    queue_.push_back(std::move(call));
  }
  wake_.notify_one();
}

void ServerLane::loop() {
  for (;;) {
    Run run;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      running_ = std::move(queue_.front());
      queue_.pop_front();
      run = std::move(running_->run);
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
      waiting.swap(running_->waiting);
      running_.reset();
    }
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

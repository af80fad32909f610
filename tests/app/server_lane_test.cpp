#include "app/server_lane.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace zelkor {
namespace {

using Answer = ServerLane::Answer;

// A call that runs until the test opens its gate.
struct Gate {
  std::promise<void> entered;
  std::promise<void> open;
  std::shared_future<void> opened = open.get_future().share();
};

// Collects the answers the lane hands out, in the order it hands them.
struct Answers {
  std::mutex mutex;
  std::vector<std::string> texts;  // guarded by mutex
  std::promise<void> all;
  std::size_t expected = 0;  // set before any call is submitted

  ServerLane::Done done(std::string who) {
    return [this, who](const Answer& answer) {
      std::lock_guard lock(mutex);
      texts.push_back(who + "=" + answer.json + (answer.ok ? "" : "!"));
      if (texts.size() == expected) all.set_value();
    };
  }
};

TEST(ServerLaneTest, RunsCallsInOrderAndSharesOnlyAQueuedOrRunningCallOfASharedCommand) {
  ServerLane lane;
  Answers answers;
  answers.expected = 7;
  Gate gate;
  int heartbeats_run = 0;  // touched by the lane's thread only
  int syncs_run = 0;       // touched by the lane's thread only

  // A running heartbeat: a heartbeat submitted now shares it.
  lane.submit(
      "heartbeat", true,
      [&] {
        ++heartbeats_run;
        gate.entered.set_value();
        gate.opened.wait();
        return Answer{true, "1"};
      },
      answers.done("poll-a"));
  gate.entered.get_future().wait();
  lane.submit(
      "heartbeat", true,
      [&] {
        ++heartbeats_run;
        return Answer{true, "x"};
      },
      answers.done("poll-b"));
  // Queued behind it: a sync, joined by a second sync while still queued; a login, which is
  // never shared, twice.
  lane.submit(
      "sync_now", true,
      [&] {
        ++syncs_run;
        return Answer{true, "2"};
      },
      answers.done("sync-a"));
  lane.submit(
      "login", false,
      [] {
        return Answer{false, "3"};
      },
      answers.done("login-a"));
  lane.submit(
      "sync_now", true,
      [&] {
        ++syncs_run;
        return Answer{true, "y"};
      },
      answers.done("sync-b"));
  lane.submit(
      "login", false,
      [] {
        return Answer{true, "4"};
      },
      answers.done("login-b"));
  // A call that throws is answered with its failure, and the lane goes on.
  lane.submit(
      "panel_request", false, []() -> Answer { throw std::runtime_error("relay broke"); },
      answers.done("panel"));
  gate.open.set_value();
  answers.all.get_future().wait();

  EXPECT_EQ(heartbeats_run, 1);
  EXPECT_EQ(syncs_run, 1);
  std::lock_guard lock(answers.mutex);
  EXPECT_EQ(answers.texts,
            (std::vector<std::string>{"poll-a=1", "poll-b=1", "sync-a=2", "sync-b=2", "login-a=3!",
                                      "login-b=4", "panel=\"command failed: relay broke\"!"}));
}

TEST(ServerLaneTest, AHeartbeatAfterTheSharedOneEndedRunsAgain) {
  ServerLane lane;
  int runs = 0;  // touched by the lane's thread only
  for (int round = 1; round <= 2; ++round) {
    std::promise<Answer> answered;
    lane.submit(
        "heartbeat", true,
        [&] {
          return Answer{true, std::to_string(++runs)};
        },
        [&](const Answer& answer) { answered.set_value(answer); });
    EXPECT_EQ(answered.get_future().get().json, std::to_string(round));
  }
}

TEST(ServerLaneTest, TheEndLetsTheRunningCallFinishAndAnswer) {
  Gate gate;
  std::promise<Answer> first;
  std::thread opener;
  {
    ServerLane lane;
    lane.submit(
        "sync_now", true,
        [&] {
          gate.entered.set_value();
          gate.opened.wait();
          return Answer{true, "done"};
        },
        [&](const Answer& answer) { first.set_value(answer); });
    gate.entered.get_future().wait();
    opener = std::thread([&] { gate.open.set_value(); });
  }
  opener.join();
  EXPECT_EQ(first.get_future().get().json, "done");
}

}  // namespace
}  // namespace zelkor

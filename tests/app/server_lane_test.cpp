#include "app/server_lane.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "api/api_texts.h"

namespace zelkor {
namespace {

using Answer = ServerLane::Answer;

// A call that runs until the test opens its gate.
struct Gate {
  std::promise<void> entered;
  std::promise<void> open;
  std::shared_future<void> opened = open.get_future().share();
};

constexpr auto kLimit =
    std::chrono::seconds(60);  // a bound against a broken build, never a measure

// A call's answer, awaited by the test.
struct Awaited {
  std::shared_ptr<std::promise<Answer>> promised = std::make_shared<std::promise<Answer>>();
  std::future<Answer> answered = promised->get_future();

  ServerLane::Done done() {
    return [promised = promised](const Answer& answer) { promised->set_value(answer); };
  }
  bool ready() { return answered.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
  std::string text() {
    if (answered.wait_for(kLimit) != std::future_status::ready) return "(no answer)";
    const Answer answer = answered.get();
    return answer.json + (answer.ok ? "" : "!");
  }
};

// A call that holds its thread until the gate opens.
ServerLane::Run held_by(Gate& gate, std::string answer) {
  return [&gate, answer] {
    gate.entered.set_value();
    gate.opened.wait();
    return Answer{true, answer};
  };
}

TEST(ServerLaneTest,
     AHeartbeatSharesTheQueuedOrRunningOneAndAThrowingCallIsAnsweredWithItsFailure) {
  ServerLane lane;
  Gate gate;
  int heartbeats_run = 0;  // touched by the heartbeat's thread only
  Awaited first;
  Awaited second;
  lane.submit(
      "heartbeat", CommandLane::server_heartbeat,
      [&] {
        ++heartbeats_run;
        return held_by(gate, "1")();
      },
      first.done());
  gate.entered.get_future().wait();
  lane.submit(
      "heartbeat", CommandLane::server_heartbeat,
      [&] {
        ++heartbeats_run;
        return Answer{true, "x"};
      },
      second.done());
  Awaited thrown;
  lane.submit(
      "panel_request", CommandLane::server,
      []() -> Answer { throw std::runtime_error("relay broke"); }, thrown.done());
  EXPECT_EQ(thrown.text(), "\"command failed: relay broke\"!");
  gate.open.set_value();
  EXPECT_EQ(first.text(), "1");
  EXPECT_EQ(second.text(), "1");
  EXPECT_EQ(heartbeats_run, 1);
}

TEST(ServerLaneTest, ASyncArrivingDuringARunWaitsForOneFollowUpRunThatLaterArrivalsShare) {
  ServerLane lane;
  Gate gate;
  int runs = 0;  // touched by the sync's thread only
  auto sync = [&] {
    ++runs;
    if (runs == 1) return held_by(gate, "1")();
    return Answer{true, std::to_string(runs)};
  };
  Awaited running;
  lane.submit("sync_now", CommandLane::server_sync, sync, running.done());
  gate.entered.get_future().wait();
  // Recorded after the run read the outbox: these must not get its answer.
  Awaited after_a;
  Awaited after_b;
  lane.submit("sync_now", CommandLane::server_sync, sync, after_a.done());
  lane.submit("sync_now", CommandLane::server_sync, sync, after_b.done());
  EXPECT_FALSE(after_a.ready());
  gate.open.set_value();
  EXPECT_EQ(running.text(), "1");
  EXPECT_EQ(after_a.text(), "2");
  EXPECT_EQ(after_b.text(), "2");
  EXPECT_EQ(runs, 2);
}

TEST(ServerLaneTest, NoKindOfServerCallWaitsBehindAnother) {
  Gate relay_gate;
  Gate sync_gate;
  ServerLane lane;
  // However the test ends, the held calls end before the lane joins its threads.
  struct OpenAtEnd {
    Gate& relay;
    Gate& sync;
    ~OpenAtEnd() {
      for (Gate* gate : {&relay, &sync}) {
        if (gate->opened.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
          gate->open.set_value();
        }
      }
    }
  } open_at_end{relay_gate, sync_gate};
  Awaited poll;
  Awaited sync;
  lane.submit("panel_request", CommandLane::server, held_by(relay_gate, "poll"), poll.done());
  lane.submit("sync_now", CommandLane::server_sync, held_by(sync_gate, "sync"), sync.done());
  ASSERT_EQ(relay_gate.entered.get_future().wait_for(kLimit), std::future_status::ready);
  ASSERT_EQ(sync_gate.entered.get_future().wait_for(kLimit), std::future_status::ready)
      << "the sync waits behind the panel's call";
  // A panel poll and a sync hold their threads: the heartbeat and an order press still run.
  Awaited heartbeat;
  Awaited press;
  lane.submit(
      "heartbeat", CommandLane::server_heartbeat,
      [] {
        return Answer{true, "beat"};
      },
      heartbeat.done());
  lane.submit(
      "panel_request", CommandLane::server,
      [] {
        return Answer{true, "order"};
      },
      press.done());
  EXPECT_EQ(heartbeat.text(), "beat");
  EXPECT_EQ(press.text(), "order");
  EXPECT_FALSE(poll.ready());
  EXPECT_FALSE(sync.ready());
  relay_gate.open.set_value();
  sync_gate.open.set_value();
  EXPECT_EQ(poll.text(), "poll");
  EXPECT_EQ(sync.text(), "sync");
}

TEST(ServerLaneTest, ARelayCallBeyondTheQueuesBoundIsRefusedUnsentAndTheRestRunInOrder) {
  ServerLane lane(ServerLane::Options{.relay_threads = 1, .relay_queue_bound = 2});
  Gate gate;
  Awaited held;
  lane.submit("panel_request", CommandLane::server, held_by(gate, "0"), held.done());
  gate.entered.get_future().wait();
  std::vector<Awaited> queued(3);
  std::mutex order_mutex;
  std::vector<int> order;  // guarded by order_mutex
  for (int i = 0; i < 3; ++i) {
    lane.submit(
        "panel_request", CommandLane::server,
        [&, i] {
          std::lock_guard lock(order_mutex);
          order.push_back(i);
          return Answer{true, std::to_string(i)};
        },
        queued[i].done());
  }
  // The third waiting call is answered at once, before the held one ends.
  ASSERT_TRUE(queued[2].ready());
  const Answer refused = queued[2].answered.get();
  EXPECT_FALSE(refused.ok);
  const auto error = nlohmann::json::parse(refused.json, nullptr, false);
  EXPECT_EQ(error.value("code", ""), "network") << refused.json;
  // Told whole: nothing says the link to the server failed, since it was never asked.
  EXPECT_EQ(error.value("message", ""), kQueueFullText) << refused.json;
  // The page tells it apart from a request that went and got no answer.
  EXPECT_EQ(error.value("delivery", ""), "not_sent") << refused.json;
  EXPECT_EQ(refused.json, ServerLane::queue_full_answer().json);
  gate.open.set_value();
  EXPECT_EQ(held.text(), "0");
  EXPECT_EQ(queued[0].text(), "0");
  EXPECT_EQ(queued[1].text(), "1");
  std::lock_guard lock(order_mutex);
  EXPECT_EQ(order, (std::vector<int>{0, 1}));
}

TEST(ServerLaneTest, AHeartbeatAfterTheSharedOneEndedRunsAgain) {
  ServerLane lane;
  int runs = 0;  // touched by the lane's thread only
  for (int round = 1; round <= 2; ++round) {
    std::promise<Answer> answered;
    lane.submit(
        "heartbeat", CommandLane::server_heartbeat,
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
        "sync_now", CommandLane::server_sync,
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

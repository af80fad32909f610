// Sync runs through a scripted series of faults on push, pull and acknowledge (dropped
// connections, server errors, malformed bodies, answers lost after the server acted, time-outs):
// no queued operation is lost or recorded twice by the server, and every one ends accepted once
// the server behaves.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "service/sync_run.h"
#include "storage/report_queries.h"
#include "sync_fixture.h"

namespace zelkor::sync_test {
namespace {

using std::chrono::milliseconds;

class SyncFaultsTest : public SyncTest {
 protected:
  // Short enough that a delayed answer times out quickly.
  HttpTimeouts timeouts() const override { return {milliseconds(700), milliseconds(700)}; }
};

TEST_F(SyncFaultsTest, NothingIsLostOrDuplicatedAcrossFaults) {
  login();
  constexpr int kDocuments = 130;  // three batches
  for (int n = 1; n <= kDocuments; ++n) {
    const std::string kind = n % 10 == 0 ? "order" : n % 3 == 0 ? "expense" : "invoice";
    char created[32];
    std::snprintf(created, sizeof created, "2026-01-01T00:%02d:%02dZ", n / 60, n % 60);
    // An order's one line makes its total, as the pull that brings it back is read.
    const json items = kind == "order"
                           ? json::array({{{"name", "چای"}, {"price", n}, {"qty", 1.0}}})
                           : json::array();
    add_document(test_uuid(n), kind, json{{"items", items}, {"status", "pending"}, {"total", n}},
                 kBusiness, created);
  }

  using Script = ts::EndpointScript;
  const auto malformed = [](ts::Endpoint e) { return Script::respond(e, 200, "{\"success\":tru"); };
  const auto server_error = [](ts::Endpoint e) { return Script::respond(e, 500, "<html>"); };
  const auto slow = [](ts::Endpoint e) { return Script::delayed(e, milliseconds(3000)); };
  const std::vector<Script> push_faults = {
      Script::dropped(ts::Endpoint::sync_push),
      server_error(ts::Endpoint::sync_push),
      Script::lost_answer(ts::Endpoint::sync_push),
      malformed(ts::Endpoint::sync_push),
      slow(ts::Endpoint::sync_push),
      Script::refusal(ts::Endpoint::sync_push, 502, std::nullopt, "gateway"),
  };
  const std::vector<Script> pull_faults = {
      Script::dropped(ts::Endpoint::sync_pull),
      malformed(ts::Endpoint::sync_pull),
      slow(ts::Endpoint::sync_pull),
      server_error(ts::Endpoint::sync_pull),
  };
  const std::vector<Script> ack_faults = {
      Script::lost_answer(ts::Endpoint::sync_ack),
      Script::dropped(ts::Endpoint::sync_ack),
      slow(ts::Endpoint::sync_ack),
      malformed(ts::Endpoint::sync_ack),
  };
  for (const auto* list : {&push_faults, &pull_faults, &ack_faults}) {
    for (const auto& script : *list) server_->script(script);
  }

  int failed_runs = 0;
  bool settled = false;
  for (int run = 0; run < 60 && !settled; ++run) {
    const bool ok = run_sync(*state_).has_value();
    if (!ok) ++failed_runs;
    auto backlog = outbox_backlog_counts(*store_, kBusiness);
    ASSERT_TRUE(backlog);
    settled = ok && backlog->unsent == 0 && backlog->conflicts == 0 &&
              server_->requests_to(ts::Endpoint::sync_pull).size() > pull_faults.size() &&
              server_->requests_to(ts::Endpoint::sync_ack).size() > ack_faults.size();
  }
  ASSERT_TRUE(settled) << "still unsettled after the bounded number of runs";
  EXPECT_GE(failed_runs, static_cast<int>(push_faults.size()));

  // Every operation is accepted locally and exists exactly once at the server.
  EXPECT_EQ(count("SELECT COUNT(*) FROM outbox WHERE status NOT IN ('synced', 'duplicate')"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM local_documents WHERE state != 'synced'"), 0);
  EXPECT_GT(count("SELECT COUNT(*) FROM outbox WHERE status = 'duplicate'"), 0)
      << "a push whose answer was lost is answered duplicate when sent again";
  std::map<std::string, int> at_server;
  for (const auto& doc : server_->documents()) ++at_server[doc.client_uuid];
  for (const auto& order : server_->orders()) ++at_server[order.client_uuid];
  ASSERT_EQ(at_server.size(), static_cast<std::size_t>(kDocuments));
  for (int n = 1; n <= kDocuments; ++n) EXPECT_EQ(at_server[test_uuid(n)], 1) << n;
  EXPECT_GT(server_->pushed_operations().size(), static_cast<std::size_t>(kDocuments));

  // The stored cursor is the last one the server acknowledged, and the orders came back.
  const DeviceSession s = session();
  ASSERT_TRUE(s.cursor);
  EXPECT_EQ(server_->acknowledgements().back().cursor, *s.cursor);
  EXPECT_EQ(count("SELECT COUNT(*) FROM server_orders"), kDocuments / 10);
  EXPECT_EQ(count("SELECT COUNT(*) FROM local_documents WHERE kind = 'order' AND "
                  "server_id IS NULL"),
            0);
}

}  // namespace
}  // namespace zelkor::sync_test

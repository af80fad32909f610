// A settlement or status change of the register refused because another writer (the kitchen in
// the panel, another device) moved the order first is judged again at once, in the same sync, on
// the server's newest copy: against the project's test server and a real store, each case of the
// table asserts the server, the row, the ticket, today's report and the chip.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "order_edits.h"
#include "server_order_fixture.h"
#include "service/daily_report.h"
#include "service/local_orders.h"
#include "service/offline_report.h"
#include "service/printable_receipt_builder.h"
#include "service/refused_order_edits.h"
#include "service/register_lock.h"
#include "service/service_texts.h"
#include "service/sync_issues.h"
#include "service/sync_run.h"
#include "time_util/time_util.h"

namespace zelkor::sync_test {
namespace {

using service_test::edit_as_opened;
using service_test::settle_as_shown;

// What the table expects once the register's operation was pushed, refused and judged again.
struct Outcome {
  bool server_settled = false;
  std::string server_status;
  std::int64_t server_total = 0;
  bool row_settled = false;
  std::string row_status;
  std::int64_t row_total = 0;
  std::string charged_note;  // row, ticket
  std::string report_note;   // today and the offline report
  std::string server_note;   // the row's note of a dropped status change
  SyncState state = SyncState::online_synced;
  int settle_pushes = 0;  // settlements of the order the server was sent
};

class OrderRefusalsTest;
using Step = std::function<void(OrderRefusalsTest&, const std::string&)>;

// One row of the table: what the other writer does first, what the register does before its
// next sync, and the outcome.
struct RefusalCase {
  const char* name;
  Step elsewhere;
  Step here;
  Outcome expected;
};

void PrintTo(const RefusalCase& row, std::ostream* out) { *out << row.name; }

class OrderRefusalsTest : public ServerOrderTest,
                          public ::testing::WithParamInterface<RefusalCase> {
 public:
  ts::TestServer& server() { return *server_; }
  AppState& app() { return *state_; }
  // Another writer adds a cake to the order at the server: its next version, its total raised.
  void cake_added_elsewhere(const std::string& uuid) {
    ts::ServerOrder order = at_server(uuid);
    nlohmann::json items = order.payload.value("items", nlohmann::json::array());
    items.push_back({{"category", ""},
                     {"name", kCake},
                     {"price", kCakePrice},
                     {"qty", 1.0},
                     {"subcategory", ""}});
    order.payload["items"] = items;
    order.total += kCakePrice;
    order.payload["total"] = order.total;
    server_->put_order(order);
  }

 protected:
  int settle_pushes(const std::string& uuid) {
    int pushes = 0;
    for (const auto& op : server_->pushed_operations()) {
      if (op.value("type", "") != "order.settle") continue;
      if (op["payload"].value("local_uuid", "") == uuid) ++pushes;
    }
    return pushes;
  }
};

std::string unpaid_note(std::int64_t taken, std::int64_t held) {
  return std::string(kOrderChargedPrefix) + money_label(taken) + std::string(kOrderChargedMiddle) +
         money_label(held) + std::string(kOrderUnpaidMiddle) + money_label(held - taken) +
         std::string(kOrderUnpaidEnd);
}

std::string unpaid_report(std::int64_t taken, std::int64_t held) {
  return std::string(kReportUnpaidPrefix) + money_label(taken) + std::string(kReportChargedMiddle) +
         money_label(held) + std::string(kReportUnpaidEnd);
}

std::string dropped_note(std::string_view wanted, std::string_view server) {
  return std::string(kOrderStatusDroppedPrefix) + std::string(wanted) +
         std::string(kOrderStatusDroppedMiddle) + std::string(server) +
         std::string(kOrderStatusDroppedEnd);
}

std::vector<RefusalCase> refusal_cases() {
  const std::int64_t tea = kTeaPrice;
  const std::int64_t tea_cake = kTeaPrice + kCakePrice;
  const Step ready = [](OrderRefusalsTest& t, const std::string& uuid) {
    t.server().set_order_status(uuid, "ready", false);
  };
  const Step cake = [](OrderRefusalsTest& t, const std::string& uuid) {
    t.cake_added_elsewhere(uuid);
  };
  const Step settle = [](OrderRefusalsTest& t, const std::string& uuid) {
    ASSERT_TRUE(settle_as_shown(t.app(), uuid, "cash"));
  };
  return {
      {"ReadyInTheKitchenPaidBeforeThePull",
       ready,
       settle,
       {true, "completed", tea, true, "completed", tea, "", "", "", SyncState::online_synced, 2}},
      {"SettledInThePanelToo",
       [](OrderRefusalsTest& t, const std::string& uuid) {
         t.server().set_order_status(uuid, "completed", true);
       },
       settle,
       {true, "completed", tea, true, "completed", tea,
        std::string(kOrderPaidTwicePrefix) + money_label(tea) + std::string(kOrderPaidTwiceMiddle) +
            money_label(tea) + std::string(kOrderPaidTwiceEnd),
        std::string(kReportPaidTwicePrefix) + money_label(tea) + std::string(kReportPaidTwiceEnd),
        "", SyncState::online_synced, 1}},
      {"CakeAddedElsewhereBeforeTheSettlement",
       cake,
       settle,
       {false, "pending", tea_cake, false, "pending", tea_cake, unpaid_note(tea, tea_cake),
        unpaid_report(tea, tea_cake), "", SyncState::sync_conflict, 1}},
      {"HerOwnEditWaitingCakeAddedElsewhere",
       cake,
       [](OrderRefusalsTest& t, const std::string& uuid) {
         ASSERT_TRUE(edit_as_opened(t.app(), uuid, {{kTea, 2.0, 0, 0}}));
         ASSERT_TRUE(settle_as_shown(t.app(), uuid, "cash"));
       },
       {false, "pending", tea_cake, false, "pending", tea_cake, unpaid_note(2 * tea, tea_cake),
        unpaid_report(2 * tea, tea_cake), "", SyncState::sync_conflict, 1}},
      {"PreparingAfterTheKitchenMarkedItReady",
       ready,
       [](OrderRefusalsTest& t, const std::string& uuid) {
         ASSERT_TRUE(set_local_order_status(t.app(), uuid, "preparing"));
       },
       {false, "ready", tea, false, "ready", tea, "", "",
        dropped_note(kStatusLabelPreparing, kStatusLabelReady), SyncState::online_synced, 0}},
      {"ReadyAndSettledAfterTheKitchenConfirmedIt",
       [](OrderRefusalsTest& t, const std::string& uuid) {
         t.server().set_order_status(uuid, "confirmed", false);
       },
       [](OrderRefusalsTest& t, const std::string& uuid) {
         ASSERT_TRUE(set_local_order_status(t.app(), uuid, "ready"));
         ASSERT_TRUE(settle_as_shown(t.app(), uuid, "cash"));
       },
       {true, "completed", tea, true, "completed", tea, "", "", "", SyncState::online_synced, 2}},
  };
}

TEST_P(OrderRefusalsTest, IsJudgedOnTheServersNewestCopy) {
  const RefusalCase& c = GetParam();
  auto made = create_local_order(*state_, "", {{kTea, 1.0, 0, 0}}, "");
  ASSERT_TRUE(made) << app_error_text(made.error());
  const std::string uuid = made->client_uuid;
  sync();
  c.elsewhere(*this, uuid);
  ASSERT_NO_FATAL_FAILURE(c.here(*this, uuid));

  const StatusView after = sync();
  const Outcome& want = c.expected;
  const ts::ServerOrder held = at_server(uuid);
  EXPECT_EQ(held.settled, want.server_settled);
  EXPECT_EQ(held.status, want.server_status);
  EXPECT_EQ(held.total, want.server_total);
  EXPECT_EQ(settle_pushes(uuid), want.settle_pushes);

  const DocumentSummary shown = row(uuid);
  EXPECT_EQ(shown.settled, want.row_settled);
  EXPECT_EQ(shown.status, want.row_status);
  EXPECT_EQ(shown.total, want.row_total);
  EXPECT_EQ(shown.charged_note, want.charged_note);
  EXPECT_EQ(shown.server_note, want.server_note);
  EXPECT_FALSE(shown.pending_settlement);
  auto receipt = build_printable_receipt(*state_, uuid);
  ASSERT_TRUE(receipt) << app_error_text(receipt.error());
  EXPECT_EQ(receipt->charged_note, want.charged_note);
  auto today = build_daily_report(*state_);
  ASSERT_TRUE(today);
  EXPECT_EQ(today->charged_note, want.report_note);
  auto offline = build_offline_report(*state_);
  ASSERT_TRUE(offline) << offline.error().payload();
  EXPECT_EQ(offline->charged_note, want.report_note);
  EXPECT_EQ(after.state, want.state);

  // Every conflict left has a way out: settling at the server's total ends it, and the order is
  // taken at that total.
  if (want.state == SyncState::sync_conflict) {
    ASSERT_TRUE(settle_as_shown(*state_, uuid, "cash"));
    EXPECT_EQ(sync().state, SyncState::online_synced);
    EXPECT_TRUE(at_server(uuid).settled);
    EXPECT_EQ(at_server(uuid).total, want.server_total);
    EXPECT_EQ(row(uuid).charged_note, "");
    EXPECT_TRUE(row(uuid).settled);
    auto later = build_daily_report(*state_);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->charged_note, "");
  }
}

// An edit of an order past the statuses an edit is made in says who moved it there: the server
// (the kitchen's move, pulled) or the register itself.
TEST_F(OrderRefusalsTest, AnEditPastEditingSaysWhoMovedTheOrderOn) {
  const struct {
    const char* name;
    Step move;
    std::string_view refusal;
  } cases[] = {
      {"ReadyInTheKitchenPulled",
       [](OrderRefusalsTest& t, const std::string& uuid) {
         t.server().set_order_status(uuid, "ready", false);
       },
       kOrderMovedOnText},
      {"ReadyHereAndTakenByTheServer",
       [](OrderRefusalsTest& t, const std::string& uuid) {
         ASSERT_TRUE(set_local_order_status(t.app(), uuid, "ready"));
       },
       kOrderNotEditableText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto made = create_local_order(*state_, "", {{kTea, 1.0, 0, 0}}, "");
    ASSERT_TRUE(made) << app_error_text(made.error());
    const std::string uuid = made->client_uuid;
    sync();
    ASSERT_NO_FATAL_FAILURE(c.move(*this, uuid));
    sync();
    ASSERT_EQ(row(uuid).status, "ready");
    auto saved = edit_as_opened(*state_, uuid, {{kTea, 2.0, 0, 0}});
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().payload(), c.refusal);
  }
}

// A settlement queued behind an order whose creation the server refused never reaches it: once
// the chain has ended, the row says so and that the money was taken here, not that it waits.
TEST_F(OrderRefusalsTest, ASettlementBehindARefusedCreationSaysItNeverReachedTheServer) {
  ts::OperationScript refused;
  refused.type = "order.create";
  refused.status = "conflict";
  refused.conflict_type = "version_mismatch";
  server_->script(refused);
  auto made = create_local_order(*state_, "", {{kTea, 1.0, 0, 0}}, "");
  ASSERT_TRUE(made) << app_error_text(made.error());
  const std::string uuid = made->client_uuid;
  ASSERT_TRUE(settle_as_shown(*state_, uuid, "cash"));
  EXPECT_TRUE(row(uuid).pending_settlement);
  for (int run = 0; run < 2; ++run) {
    sync();
    const DocumentSummary shown = row(uuid);
    EXPECT_TRUE(shown.settled);
    EXPECT_FALSE(shown.pending_settlement);
    EXPECT_EQ(shown.server_note, kSettleBehindRefusedCreationText);
  }
  EXPECT_EQ(settle_pushes(uuid), 0);
}

// «نگه‌داشتن سفارش سرور» over an edit the server keeps failing, with a second
// edit queued behind it carrying the first one's lines: both end, in one write with the audit row,
// and only an unlocked cashier may do it.
class KeepServerOrderTest : public OrderRefusalsTest {};

TEST_F(KeepServerOrderTest, EndsTheEditsQueuedBehindTheFailedOne) {
  auto made = create_local_order(*state_, "", {{kTea, 1.0, 0, 0}}, "");
  ASSERT_TRUE(made) << app_error_text(made.error());
  const std::string uuid = made->client_uuid;
  sync();
  ts::OperationScript failed;
  failed.type = "order.update";
  failed.status = "failed";
  failed.message = "items rejected by validator";
  failed.sticky = true;
  server_->script(failed);
  ASSERT_TRUE(edit_as_opened(*state_, uuid, {{kTea, 1.0, 0, 0}, {kCake, 1.0, 0, 0}}));
  sync();
  ASSERT_TRUE(
      edit_as_opened(*state_, uuid, {{kTea, 1.0, 0, 0}, {kCake, 1.0, 0, 0}, {"قهوه", 1.0, 0, 0}}));
  sync();
  const std::int64_t held = row(uuid).total;
  // The row's red line keeps the server's own words out and points to the sync issues.
  const std::string stuck = row(uuid).stuck_note;
  EXPECT_EQ(stuck.find("validator"), std::string::npos) << stuck;
  EXPECT_NE(stuck.find(kOrderEditReasonInIssues), std::string::npos) << stuck;
  const std::string edits = "SELECT COUNT(*) FROM outbox WHERE kind = 'order.update' AND ";

  lock_register(*state_);
  auto locked = keep_server_order(*state_, uuid);
  ASSERT_FALSE(locked);
  EXPECT_EQ(app_error_code(locked.error()), "unauthorized");
  EXPECT_EQ(count(edits + "status = 'conflict'"), 0);
  EXPECT_EQ(row(uuid).total, held);
  ASSERT_TRUE(unlock_session_user(*state_, "1234"));

  const std::string question = row(uuid).keep_question;
  EXPECT_NE(question.find(kCake), std::string::npos) << question;
  EXPECT_NE(question.find(money_label(held)), std::string::npos) << question;
  EXPECT_NE(question.find(money_label(kTeaPrice)), std::string::npos) << question;
  auto kept = keep_server_order(*state_, uuid);
  ASSERT_TRUE(kept) << app_error_text(kept.error());
  // The edits she ended stay on record as hers, and are no conflict: the chip leaves its
  // conflict state and the sync issues no longer list them.
  EXPECT_EQ(
      count(edits + "status = 'ended' AND last_error = '" + std::string(kOrderEditEndedText) + "'"),
      2);
  EXPECT_EQ(count(edits + "status = 'conflict'"), 0);
  EXPECT_EQ(state_->sync_health().conflicts, 0u);
  EXPECT_NE(state_->sync_health().state, SyncState::sync_conflict);
  auto issues = list_sync_issues(*state_);
  ASSERT_TRUE(issues) << app_error_text(issues.error());
  for (const auto& issue : *issues) EXPECT_NE(issue.kind, "order.update");
  EXPECT_EQ(count("SELECT COUNT(*) FROM audit WHERE event = 'keep_server_order'"), 1);
  const DocumentSummary shown = row(uuid);
  EXPECT_EQ(shown.total, kTeaPrice);
  EXPECT_FALSE(shown.edit_refused);
  EXPECT_EQ(shown.stuck_note, "");
  // Her own choice, told apart from what the server did.
  EXPECT_EQ(shown.ended_note.rfind(std::string(kOrderEditEndedText), 0), 0u) << shown.ended_note;
  EXPECT_EQ(shown.server_note.find(std::string(kOrderEditEndedText)), std::string::npos)
      << shown.server_note;

  server_->clear_scripts();
  EXPECT_EQ(sync().state, SyncState::online_synced);
  EXPECT_EQ(at_server(uuid).total, kTeaPrice);
  EXPECT_EQ(at_server(uuid).payload["items"].size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Table, OrderRefusalsTest, ::testing::ValuesIn(refusal_cases()),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace zelkor::sync_test

// Document states after sync runs, checked against a refresh of every document: each run only
// refreshes the documents its changes touched, and the states must come out exactly as the full
// pass would leave them. Random sequences of sales, order edits, scripted push answers, refused
// pushes, retries, server-side order changes and documents of another business, compared after
// every run; and the two cases a run does not otherwise touch: an order edited while a conflict
// stands, whose edit waits, and a retried operation.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "service/sync_issues.h"
#include "service/sync_run.h"
#include "storage/document_states.h"
#include "sync_fixture.h"

namespace zelkor::sync_test {
namespace {

class SyncDocumentStatesTest : public SyncTest {
 protected:
  // Every document's uuid, state and server id, in uuid order.
  std::vector<std::string> document_states() {
    auto r = store_->with_connection([&](Connection& c) -> DbResult<std::vector<std::string>> {
      auto stmt = Statement::prepare(c,
                                     "SELECT client_uuid || ' ' || state || ' ' || "
                                     "IFNULL(server_id, '-') FROM local_documents "
                                     "ORDER BY client_uuid");
      if (!stmt) return fail(stmt.error());
      std::vector<std::string> rows;
      for (auto row = stmt->step(); row && *row; row = stmt->step()) {
        if (auto value = stmt->text(0)) rows.push_back(*value);
      }
      return rows;
    });
    EXPECT_TRUE(r);
    return r ? *r : std::vector<std::string>{};
  }

  // The states as they stand, then a refresh of every document: it must find nothing to change.
  // The documents it does change are listed with their values before and after.
  void expect_same_as_full_refresh(const std::string& step) {
    const std::vector<std::string> scoped = document_states();
    ASSERT_TRUE(refresh_document_states(*store_));
    const std::vector<std::string> full = document_states();
    ASSERT_EQ(scoped.size(), full.size());
    std::string differences;
    for (std::size_t i = 0; i < full.size(); ++i) {
      if (scoped[i] != full[i]) differences += scoped[i] + " -> " + full[i] + "\n";
    }
    EXPECT_EQ(differences, "") << "after " << step;
  }

  // An order edit as the offline operations write it: the order set "pending", the edit queued.
  void edit_order(const std::string& order, const std::string& edit, const std::string& kind,
                  std::int64_t business_id = kBusiness) {
    OutboxEntry op;
    op.client_uuid = edit;
    op.business_id = business_id;
    op.device_id = device_uuid();
    op.user_id = kCashier;
    op.kind = kind;
    op.payload = json{{"local_uuid", order}, {"status", "ready"}};
    op.client_created_at = "2026-01-02T00:00:00Z";
    auto written = update_order_with_outbox(*store_, business_id, order,
                                            json{{"status", "ready"}}.dump(), 1000, op);
    ASSERT_TRUE(written) << app_error_text(written.error());
  }

  // Order status changes are not in the permit's list, so they stay queued however often the
  // register syncs.
  void allow_all_but_status_changes() {
    auto settings = server_->settings();
    settings.permit.offline_allowlist = {"invoice.create", "expense.create", "order.create",
                                         "order.update"};
    server_->set_settings(settings);
  }
};

TEST_F(SyncDocumentStatesTest, RandomHistoriesEndAsAFullRefreshWouldLeaveThem) {
  allow_all_but_status_changes();
  login();
  std::mt19937 rng(20260101);
  const char* answers[] = {"synced", "duplicate", "failed", "conflict", "weird"};
  const char* kinds[] = {"order", "invoice", "expense"};
  std::vector<std::string> orders;      // order documents of the session's business
  std::vector<std::string> operations;  // every queued operation of the session's business
  std::vector<std::string> foreign;     // order documents of another business
  int next = 1;
  auto fresh = [&] { return test_uuid(next++); };
  auto stamp = [&] {
    char text[32];
    std::snprintf(text, sizeof text, "2026-01-01T%02d:%02d:%02dZ", next / 3600 % 24, next / 60 % 60,
                  next % 60);
    return std::string(text);
  };

  for (int step = 0; step < 60; ++step) {
    const int actions = 1 + static_cast<int>(rng() % 8);
    for (int a = 0; a < actions; ++a) {
      switch (rng() % 9) {
        case 0:
        case 1: {  // a sale
          const std::string uuid = fresh();
          const std::string kind = kinds[rng() % 3];
          add_document(uuid, kind, json{{"status", "pending"}, {"settled", false}}, kBusiness,
                       stamp());
          if (kind == "order") orders.push_back(uuid);
          operations.push_back(uuid);
          break;
        }
        case 2: {  // a burst that fills more than one push batch
          for (int i = 0; i < 30; ++i) {
            const std::string uuid = fresh();
            add_document(uuid, "invoice", json{{"total", i}}, kBusiness, stamp());
            operations.push_back(uuid);
          }
          break;
        }
        case 3: {  // an order edit, pushed or held back by the permit
          if (orders.empty()) break;
          const std::string edit = fresh();
          edit_order(orders[rng() % orders.size()], edit,
                     rng() % 2 ? "order.update" : "order.status");
          operations.push_back(edit);
          break;
        }
        case 4:
        case 5: {  // the server's next answer for one queued operation
          if (operations.empty()) break;
          ts::OperationScript script;
          script.client_uuid = operations[rng() % operations.size()];
          script.status = answers[rng() % 5];
          if (rng() % 2) script.server_id = 5000 + static_cast<std::int64_t>(rng() % 100);
          if (script.status == "conflict") script.conflict_type = "version";
          server_->script(script);
          break;
        }
        case 6: {  // the cashier retries a failed operation
          if (operations.empty()) break;
          ASSERT_TRUE(retry_failed_entry(*state_, operations[rng() % operations.size()]));
          break;
        }
        case 7: {  // the server moves an order on; the next pull brings it back
          if (orders.empty()) break;
          server_->set_order_status(orders[rng() % orders.size()],
                                    rng() % 2 ? "ready" : "completed", rng() % 2 == 0);
          break;
        }
        case 8: {  // an order of another business, with its own problems and edits
          if (foreign.empty() || rng() % 3 == 0) {
            const std::string uuid = fresh();
            add_document(uuid, "order", json{{"status", "pending"}}, kBusiness + 1, stamp());
            foreign.push_back(uuid);
          }
          const std::string order = foreign[rng() % foreign.size()];
          if (rng() % 2) {
            add_operation(fresh(), "order.status", json{{"local_uuid", order}},
                          rng() % 2 ? "conflict" : "failed", kBusiness + 1, stamp());
          } else {
            edit_order(order, fresh(), "order.update", kBusiness + 1);
          }
          break;
        }
      }
    }
    if (rng() % 6 == 0) {
      server_->script(
          ts::EndpointScript::refusal(ts::Endpoint::sync_push, 503, std::nullopt, "busy"));
    }
    auto view = run_sync(*state_);  // a refused push fails the run; its marks are kept
    expect_same_as_full_refresh("the run at step " + std::to_string(step) +
                                (view ? "" : " (failed: " + app_error_text(view.error()) + ")"));
  }
  // The history reached every state.
  for (const char* state : {"pending", "synced", "failed", "conflict"}) {
    EXPECT_GT(
        count(std::string("SELECT COUNT(*) FROM local_documents WHERE state = '") + state + "'"), 0)
        << state;
  }
}

TEST_F(SyncDocumentStatesTest, AnEditOfAConflictingOrderShowsTheConflictAfterTheNextRun) {
  allow_all_but_status_changes();
  login();
  add_document(test_uuid(1), "order", json{{"status", "pending"}});
  add_operation(test_uuid(2), "order.update", json{{"local_uuid", test_uuid(1)}}, "conflict");
  ASSERT_TRUE(run_sync(*state_));
  EXPECT_EQ(document_state_text(document(test_uuid(1))->state), "conflict");

  // The edit sets the order "pending"; it is not pushed (not in the permit's list), so the run
  // writes nothing for it, and still the conflict decides the order's state again.
  edit_order(test_uuid(1), test_uuid(3), "order.status");
  EXPECT_EQ(document_state_text(document(test_uuid(1))->state), "pending");
  ASSERT_TRUE(run_sync(*state_));
  EXPECT_EQ(outbox_row(test_uuid(3))->attempts, 0u);
  EXPECT_EQ(document_state_text(document(test_uuid(1))->state), "conflict");
  expect_same_as_full_refresh("the run");
}

TEST_F(SyncDocumentStatesTest, ARetriedOperationMovesItsDocumentAtOnce) {
  login();
  add_document(test_uuid(1), "invoice", json{{"total", 1}});
  ts::OperationScript refused;
  refused.client_uuid = test_uuid(1);
  refused.status = "failed";
  server_->script(refused);
  ASSERT_TRUE(run_sync(*state_));
  EXPECT_EQ(document_state_text(document(test_uuid(1))->state), "failed");

  // Back in the queue, the invoice is pending again before any run.
  ASSERT_TRUE(*retry_failed_entry(*state_, test_uuid(1)));
  EXPECT_EQ(document_state_text(document(test_uuid(1))->state), "pending");
  expect_same_as_full_refresh("the retry");
  ASSERT_TRUE(run_sync(*state_));
  EXPECT_EQ(document_state_text(document(test_uuid(1))->state), "synced");
}

}  // namespace
}  // namespace zelkor::sync_test

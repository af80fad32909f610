// Several changes to one record queued between two sync runs, against the test server: a menu
// item switched off, on and repriced, an order moved along and settled (one synced before, one
// made offline and never synced), all reach the server in order and the register ends on the
// server's latest version; a change another device made at the server meanwhile stays a
// conflict and is not overwritten; a change queued while the run waits for the server follows
// the one in flight; a menu change refused as a conflict leaves the item as the server has it;
// an edit the server answered "failed" reaches it before the settle made after it, and one
// finally refused after the settle says what was taken and what the server holds; a conflict
// ends once its order went on from the server's version; an edit is saved only over the order its
// editor opened; a menu item's copy comes back to the server's while the cashier keeps changing
// it; random runs of changes, syncs and server faults end with the server's records as the
// register's.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "order_edits.h"
#include "service/daily_report.h"
#include "service/heartbeat.h"
#include "service/local_orders.h"
#include "service/menu_changes.h"
#include "service/offline_report.h"
#include "service/printable_receipt_builder.h"
#include "service/sync_health.h"
#include "service/sync_issues.h"
#include "service/sync_run.h"
#include "storage/document_store.h"
#include "storage/menu_store.h"
#include "sync_fixture.h"
#include "time_util/time_util.h"

namespace zelkor::sync_test {
namespace {

using service_test::edit_as_opened;
using service_test::settle_as_shown;

using namespace std::chrono_literals;

constexpr auto kLimit = 120s;  // a bound against a broken build, never a measure

// Menu items of the test server's seed, all at version "1".
constexpr std::int64_t kTea = 101;  // the order lines' item; never changed here
constexpr std::int64_t kCoffee = 102;
constexpr std::int64_t kCake = 201;

class SyncChainTest : public SyncTest {
 protected:
  void SetUp() override {
    make_folder("chain");
    ASSERT_NO_FATAL_FAILURE(start_hooked_server());
    ASSERT_NO_FATAL_FAILURE(open_store(random_));
    open_app_state(identifiers(), timeouts());
  }

  // The random source of the register's identifiers.
  virtual RandomSource& identifiers() { return random_; }

  // A push the server holds waits until the test resumes it, however slow the machine: the
  // client's time-outs are longer than any test waits.
  HttpTimeouts timeouts() const override { return {600s, 600s, 600s}; }

  void TearDown() override {
    if (server_ && server_->hung()) server_->resume();
    SyncTest::TearDown();
  }

  // The test server of the fixture, but one that runs `on_push_[n]` when the n-th push request
  // (counted from the last arm_push) reaches it, before the push is carried out: another device
  // changes a record then, or the server hangs as a stopped process does, so that the push is
  // carried out and its answer waits for resume().
  void start_hooked_server() {
    ASSERT_TRUE(init_http_library());
    ts::TestServerOptions options;
    options.clock = &clock_;
    options.seed_menu = true;
    options.front_routes = [this](ts::TestServer& server,
                                  const ts::HttpRequest& request) -> std::optional<ts::HttpReply> {
      if (ts::classify_path(request.path()).first != ts::Endpoint::sync_push) return std::nullopt;
      std::function<void(ts::TestServer&)> hook;
      {
        std::lock_guard lock(hook_mutex_);
        ++pushes_seen_;
        if (const auto found = on_push_.find(pushes_seen_); found != on_push_.end()) {
          hook = std::move(found->second);
          on_push_.erase(found);
        }
      }
      if (hook) hook(server);
      return std::nullopt;
    };
    auto started = ts::TestServer::start(options);
    ASSERT_TRUE(started) << started.error();
    server_ = std::move(*started);
  }

  // From now on, `hook` runs when the `nth` push request arrives.
  void arm_push(int nth, std::function<void(ts::TestServer&)> hook) {
    std::lock_guard lock(hook_mutex_);
    pushes_seen_ = 0;
    on_push_[nth] = std::move(hook);
  }

  void disarm() {
    std::lock_guard lock(hook_mutex_);
    on_push_.clear();
  }

  // Each local change made a second after the one before, as a cashier's are.
  void later() { clock_.advance(1s); }

  void reprice_the_cake_while_a_run_waits();

  StatusView sync() {
    auto view = run_sync(*state_);
    EXPECT_TRUE(view) << app_error_text(view.error());
    return view ? *view : StatusView{};
  }

  MenuItem local_item(std::int64_t id) {
    auto items = list_menu_items(*store_, kBusiness);
    EXPECT_TRUE(items);
    if (items) {
      if (const MenuItem* found = find_menu_item(*items, id)) return *found;
    }
    ADD_FAILURE() << "no local item " << id;
    return {};
  }

  ts::ServerMenuItem server_item(std::int64_t id) {
    for (const auto& item : server_->menu()) {
      if (item.id == id) return item;
    }
    ADD_FAILURE() << "no server item " << id;
    return {};
  }

  // The server's orders made from this local order: exactly one is expected.
  std::vector<ts::ServerOrder> server_orders_of(const std::string& uuid) {
    std::vector<ts::ServerOrder> found;
    for (const auto& order : server_->orders()) {
      if (order.client_uuid == uuid) found.push_back(order);
    }
    return found;
  }

  // The client_uuid of the menu change or order edit queued last.
  std::string last_queued() { return text("SELECT client_uuid FROM outbox ORDER BY rowid DESC"); }

  void toggle(std::int64_t id, bool active) {
    later();
    auto changed = set_menu_item_active(*state_, id, active);
    ASSERT_TRUE(changed) << app_error_text(changed.error());
  }
  void price(std::int64_t id, std::int64_t value) {
    later();
    auto changed = set_menu_item_price(*state_, id, value);
    ASSERT_TRUE(changed) << app_error_text(changed.error());
  }
  std::string create_order(double qty = 1.0) {
    later();
    auto made = create_local_order(*state_, "4", {{local_item(kTea).name, qty, 0, 0}}, "");
    EXPECT_TRUE(made) << app_error_text(made.error());
    return made ? made->client_uuid : std::string();
  }
  void set_status(const std::string& order, const std::string& status) {
    later();
    auto changed = set_local_order_status(*state_, order, status);
    ASSERT_TRUE(changed) << app_error_text(changed.error());
  }
  void settle(const std::string& order, const std::string& method) {
    later();
    auto settled = settle_as_shown(*state_, order, method);
    ASSERT_TRUE(settled) << app_error_text(settled.error());
  }
  void update(const std::string& order, double qty) {
    later();
    auto updated = edit_as_opened(*state_, order, {{local_item(kTea).name, qty, 0, 0}});
    ASSERT_TRUE(updated) << app_error_text(updated.error());
  }

  // The version the register bases its next edit of the order on.
  std::optional<std::string> order_base(const std::string& order) {
    auto base = latest_server_version(*store_, kBusiness, order);
    EXPECT_TRUE(base);
    return base ? *base : std::nullopt;
  }

  // The base versions the server received for the pushed operations of a record, in order:
  // the operation's own, else its payload's; "null" for none.
  std::vector<std::string> pushed_bases(const std::string& member, const json& value) {
    std::vector<std::string> bases;
    for (const json& op : server_->pushed_operations()) {
      const json& payload = op["payload"];
      if (!payload.is_object() || !payload.contains(member) || payload[member] != value) continue;
      const json& base = op["base_version"].is_string()     ? op["base_version"]
                         : payload.contains("base_version") ? payload["base_version"]
                                                            : json(nullptr);
      bases.push_back(base.is_string() ? base.get<std::string>() : "null");
    }
    return bases;
  }

  // The statuses of the outbox rows changing this order (its creation and its edits).
  std::multiset<std::string> order_row_statuses(const std::string& order) {
    std::multiset<std::string> statuses;
    const auto rows = count("SELECT COUNT(*) FROM outbox WHERE client_uuid = '" + order +
                            "' OR json_extract(payload, '$.local_uuid') = '" + order + "'");
    for (std::int64_t i = 0; i < rows; ++i) {
      statuses.insert(text("SELECT status FROM outbox WHERE client_uuid = '" + order +
                           "' OR json_extract(payload, '$.local_uuid') = '" + order +
                           "' ORDER BY rowid LIMIT 1 OFFSET " + std::to_string(i)));
    }
    return statuses;
  }

  // No sync issue: no conflict or failed row, nothing listed, the health not red.
  void expect_no_sync_issues() {
    EXPECT_EQ(count("SELECT COUNT(*) FROM outbox WHERE status IN ('conflict', 'failed')"), 0);
    auto issues = list_sync_issues(*state_);
    ASSERT_TRUE(issues);
    EXPECT_TRUE(issues->empty());
    EXPECT_FALSE(sync_state_red(state_->sync_health().state))
        << sync_state_text(state_->sync_health().state);
  }

  // Checks what the register holds of an order against the server's order: one server order,
  // every change accepted, the document synced, the register's copy on the server's version.
  void expect_order_in_line(const std::string& order, const std::string& status, bool settled,
                            const std::string& method, std::int64_t version) {
    SCOPED_TRACE("order " + order);
    const auto at_server = server_orders_of(order);
    ASSERT_EQ(at_server.size(), 1u);
    const ts::ServerOrder& o = at_server[0];
    EXPECT_EQ(o.status, status);
    EXPECT_EQ(o.settled, settled);
    if (settled) {
      EXPECT_EQ(o.payload.value("payment_method", ""), method);
    }
    EXPECT_EQ(o.version, version);
    for (const std::string& row : order_row_statuses(order)) {
      EXPECT_TRUE(row == "synced" || row == "duplicate") << row;
    }
    const auto doc = document(order);
    ASSERT_TRUE(doc);
    EXPECT_EQ(document_state_text(doc->state), "synced");
    EXPECT_EQ(doc->total, o.total);
    const json payload = json::parse(doc->payload);
    EXPECT_EQ(payload["status"], status);
    EXPECT_EQ(payload["settled"], settled);
    if (settled) {
      EXPECT_EQ(payload["payment_method"], method);
    }
    EXPECT_EQ(order_base(order), std::to_string(version));
    EXPECT_EQ(text("SELECT version || ' ' || status || ' ' || settled FROM server_orders "
                   "WHERE client_uuid = '" +
                   order + "'"),
              std::to_string(version) + " " + status + " " + (settled ? "1" : "0"));
  }

  void expect_item_in_line(std::int64_t id, std::int64_t price_value, bool active,
                           std::int64_t version) {
    SCOPED_TRACE("item " + std::to_string(id));
    const ts::ServerMenuItem at_server = server_item(id);
    EXPECT_EQ(at_server.price, price_value);
    EXPECT_EQ(at_server.is_active, active);
    EXPECT_EQ(at_server.version, version);
    const MenuItem local = local_item(id);
    EXPECT_EQ(local.price, price_value);
    EXPECT_EQ(local.is_active, active);
    EXPECT_EQ(local.version, at_server.version_text());
  }

  std::mutex hook_mutex_;
  int pushes_seen_ = 0;                                          // guarded by hook_mutex_
  std::map<int, std::function<void(ts::TestServer&)>> on_push_;  // guarded by hook_mutex_
};

TEST_F(SyncChainTest, AMenuItemChangedSeveralTimesBetweenTwoSyncsEndsAsTheCashierLeftIt) {
  ASSERT_NO_FATAL_FAILURE(login());
  ASSERT_EQ(local_item(kCake).version, "1");
  // Cake off, coffee repriced, cake on, coffee off, cake repriced: two chains, interleaved.
  toggle(kCake, false);
  price(kCoffee, 95000);
  toggle(kCake, true);
  toggle(kCoffee, false);
  price(kCake, 130000);

  const StatusView view = sync();
  EXPECT_EQ(view.state, SyncState::online_synced);
  EXPECT_EQ(view.conflicts, 0u);
  EXPECT_EQ(view.pending_operations, 0u);
  EXPECT_EQ(count("SELECT COUNT(*) FROM outbox WHERE status = 'synced'"), 5);
  // Each change was pushed on the version the one before it was given.
  EXPECT_EQ(pushed_bases("item_id", kCake), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(pushed_bases("item_id", kCoffee), (std::vector<std::string>{"1", "2"}));
  expect_item_in_line(kCake, 130000, true, 4);
  expect_item_in_line(kCoffee, 95000, false, 3);
  expect_no_sync_issues();

  // The next change follows on from there.
  price(kCake, 140000);
  EXPECT_EQ(sync().state, SyncState::online_synced);
  expect_item_in_line(kCake, 140000, true, 5);
}

TEST_F(SyncChainTest, AnOrderMovedAlongAndSettledBetweenTwoSyncsEndsAsTheCashierLeftIt) {
  ASSERT_NO_FATAL_FAILURE(login());
  // One order the server has seen, one made offline and not yet synced: the chain of each is
  // queued before the next sync, the two interleaved.
  const std::string online = create_order(2.0);
  ASSERT_EQ(sync().state, SyncState::online_synced);
  ASSERT_EQ(order_base(online), "1");
  const std::string offline = create_order(3.0);
  for (const std::string& order : {online, offline}) set_status(order, "confirmed");
  for (const std::string& order : {online, offline}) set_status(order, "preparing");
  for (const std::string& order : {online, offline}) settle(order, "card");

  const StatusView view = sync();
  EXPECT_EQ(view.state, SyncState::online_synced);
  EXPECT_EQ(view.conflicts, 0u);
  EXPECT_EQ(view.pending_operations, 0u);
  // The synced order's edits followed its versions; the offline one's carry none.
  EXPECT_EQ(pushed_bases("local_uuid", online), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(pushed_bases("local_uuid", offline),
            (std::vector<std::string>{"null", "null", "null"}));
  expect_order_in_line(online, "completed", true, "card", 4);
  expect_order_in_line(offline, "completed", true, "card", 4);
  expect_no_sync_issues();
}

TEST_F(SyncChainTest, AChangeAnotherDeviceMadeAtTheServerIsKept) {
  ASSERT_NO_FATAL_FAILURE(login());
  const std::string order = create_order();
  ASSERT_EQ(sync().state, SyncState::online_synced);

  // Another device changes the cake and the order at the server; the register, not knowing,
  // queues its own changes to both, and a chain to the coffee that nobody else touched.
  const ts::ServerMenuItem cake = server_item(kCake);
  server_->put_menu_item(ts::ServerMenuItem{kCake, cake.name, cake.category, 99000, true, 1});
  ASSERT_TRUE(server_->set_order_status(order, "ready", false));
  toggle(kCake, false);
  price(kCake, 110000);
  price(kCoffee, 95000);
  toggle(kCoffee, false);
  set_status(order, "confirmed");
  set_status(order, "preparing");

  const StatusView view = sync();
  EXPECT_EQ(view.state, SyncState::sync_conflict);
  EXPECT_TRUE(view.red);
  // The menu changes stay conflicts; the order's status changes, which the server's "ready" had
  // gone past, are dropped (judged on the server's copy) and the order is the server's.
  EXPECT_EQ(view.conflicts, 2u);
  EXPECT_EQ(count("SELECT COUNT(*) FROM outbox WHERE status = 'conflict' AND "
                  "json_extract(payload, '$.item_id') = 201"),
            2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM outbox WHERE status = 'duplicate' AND "
                  "json_extract(payload, '$.local_uuid') = '" +
                  order + "'"),
            2);
  EXPECT_EQ(json::parse(document(order)->payload)["status"], "ready");
  // Nothing of the other device's changes was overwritten.
  const ts::ServerMenuItem cake_after = server_item(kCake);
  EXPECT_EQ(cake_after.price, 99000);
  EXPECT_TRUE(cake_after.is_active);
  EXPECT_EQ(cake_after.version, 2);
  const auto order_after = server_orders_of(order);
  ASSERT_EQ(order_after.size(), 1u);
  EXPECT_EQ(order_after[0].status, "ready");
  EXPECT_EQ(order_after[0].version, 2);
  // The register's chain on the coffee went through all the same.
  EXPECT_EQ(server_item(kCoffee).price, 95000);
  EXPECT_FALSE(server_item(kCoffee).is_active);
  EXPECT_EQ(local_item(kCoffee).version, "3");
}

TEST_F(SyncChainTest, AChangeAnotherDeviceMadeBetweenTwoPushesOfTheRunStaysAConflict) {
  ASSERT_NO_FATAL_FAILURE(login());
  toggle(kCake, false);
  price(kCake, 110000);
  // Once the register's first change is in, another device changes the cake before the second
  // push reaches the server.
  arm_push(2, [](ts::TestServer& server) {
    const auto menu = server.menu();
    for (ts::ServerMenuItem item : menu) {
      if (item.id != kCake) continue;
      item.price = 77000;
      item.is_active = true;
      server.put_menu_item(item);
    }
  });

  const StatusView view = sync();
  EXPECT_EQ(view.state, SyncState::sync_conflict);
  EXPECT_EQ(server_->requests_to(ts::Endpoint::sync_push).size(), 2u);
  EXPECT_EQ(pushed_bases("item_id", kCake), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(count("SELECT COUNT(*) FROM outbox WHERE status = 'synced'"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM outbox WHERE status = 'conflict'"), 1);
  const ts::ServerMenuItem cake = server_item(kCake);
  EXPECT_EQ(cake.price, 77000);
  EXPECT_TRUE(cake.is_active);
  EXPECT_EQ(cake.version, 3);
}

TEST_F(SyncChainTest, AChangeQueuedWhileThePushWaitsFollowsTheOneInFlight) {
  ASSERT_NO_FATAL_FAILURE(login());
  const std::string order = create_order();
  ASSERT_EQ(sync().state, SyncState::online_synced);

  // The first change of each record goes out; the server carries the push out and hangs before
  // answering.
  toggle(kCake, false);
  set_status(order, "confirmed");
  arm_push(1, [](ts::TestServer& server) { server.hang(); });
  auto run = std::async(std::launch::async, [this] { return run_sync(*state_); });
  ASSERT_TRUE(server_->wait_for_held(1, kLimit));

  // Meanwhile the cashier goes on with both records.
  price(kCake, 130000);
  const std::string cake_change = last_queued();
  set_status(order, "preparing");
  const std::string order_change = last_queued();
  EXPECT_EQ(outbox_row(cake_change)->status, "pending");
  EXPECT_EQ(run.wait_for(0s), std::future_status::timeout) << "the run went on without the server";

  server_->resume();
  ASSERT_EQ(run.wait_for(kLimit), std::future_status::ready);
  auto finished = run.get();
  ASSERT_TRUE(finished) << app_error_text(finished.error());
  // The changes queued meanwhile now wait on the versions the changes in flight were given.
  for (const std::string& uuid : {cake_change, order_change}) {
    const auto row = outbox_row(uuid);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->status, "pending") << uuid;
    EXPECT_EQ(json::parse(row->payload)["base_version"], "2") << uuid;
  }
  EXPECT_EQ(text("SELECT base_version FROM outbox WHERE client_uuid = '" + cake_change + "'"), "2");

  const StatusView view = sync();
  EXPECT_EQ(view.state, SyncState::online_synced);
  EXPECT_EQ(pushed_bases("item_id", kCake), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(pushed_bases("local_uuid", order), (std::vector<std::string>{"1", "2"}));
  expect_item_in_line(kCake, 130000, false, 3);
  expect_order_in_line(order, "preparing", false, "", 3);
  expect_no_sync_issues();
}

// A run is under way (an order goes out and the server holds its answer) when another device
// reprices the cake to 31000 and the cashier reprices it here to 33000: the run's pull brings the
// server's cake while the cashier's change waits, so the pull passes it over.
void SyncChainTest::reprice_the_cake_while_a_run_waits() {
  ASSERT_NO_FATAL_FAILURE(login());
  ASSERT_EQ(sync().state, SyncState::online_synced);
  create_order();
  arm_push(1, [](ts::TestServer& server) { server.hang(); });
  auto run = std::async(std::launch::async, [this] { return run_sync(*state_); });
  ASSERT_TRUE(server_->wait_for_held(1, kLimit));
  const ts::ServerMenuItem cake = server_item(kCake);
  server_->put_menu_item(ts::ServerMenuItem{kCake, cake.name, cake.category, 31000, true, 1});
  price(kCake, 33000);
  server_->resume();
  ASSERT_EQ(run.wait_for(kLimit), std::future_status::ready);
  auto first = run.get();
  ASSERT_TRUE(first) << app_error_text(first.error());
  ASSERT_EQ(local_item(kCake).price, 33000);
}

TEST_F(SyncChainTest, AMenuChangeRefusedAsAConflictLeavesTheItemAsTheServerHasIt) {
  ASSERT_NO_FATAL_FAILURE(reprice_the_cake_while_a_run_waits());

  // The next run's push is refused as a conflict, and its pull no longer names the cake.
  const StatusView view = sync();
  EXPECT_EQ(view.state, SyncState::sync_conflict);
  EXPECT_EQ(count("SELECT COUNT(*) FROM outbox WHERE status = 'conflict'"), 1);
  const MenuItem local = local_item(kCake);
  EXPECT_EQ(local.price, 31000);
  EXPECT_EQ(local.version, "2");
  auto priced = create_local_order(*state_, "5", {{local.name, 1.0, 0, 0}}, "");
  ASSERT_TRUE(priced) << app_error_text(priced.error());
  EXPECT_EQ(priced->total, 31000);

  // The cashier's next change is based on the server's version and goes through.
  price(kCake, 34000);
  sync();
  EXPECT_EQ(server_item(kCake).price, 34000);
  EXPECT_EQ(count("SELECT COUNT(*) FROM outbox WHERE status = 'conflict'"), 1);
}

TEST_F(SyncChainTest, AnOrderEditRefusedAsAConflictShowsSettlesAndPrintsTheServersOrder) {
  ASSERT_NO_FATAL_FAILURE(login());
  later();
  const MenuItem cake = local_item(kCake);
  auto made = create_local_order(*state_, "4", {{cake.name, 1.0, cake.price, 0}}, "");
  ASSERT_TRUE(made) << app_error_text(made.error());
  const std::string order = made->client_uuid;
  ASSERT_EQ(sync().state, SyncState::online_synced);

  // The server refuses the next edit of lines; the cashier adds two coffees and then settles.
  ts::OperationScript refused;
  refused.type = "order.update";
  refused.status = "conflict";
  refused.conflict_type = "version_mismatch";
  server_->script(refused);
  const MenuItem coffee = local_item(kCoffee);
  later();
  auto edited = edit_as_opened(
      *state_, order, {{cake.name, 1.0, cake.price, 0}, {coffee.name, 2.0, coffee.price, 0}});
  ASSERT_TRUE(edited) << app_error_text(edited.error());
  ASSERT_EQ(edited->total, cake.price + 2 * coffee.price);
  EXPECT_EQ(sync().state, SyncState::sync_conflict);

  // The register holds the order as the server does: its one line and its total, marked.
  const std::optional<LocalDocument> held = document(order);
  ASSERT_TRUE(held);
  EXPECT_EQ(held->total, server_orders_of(order).at(0).total);
  EXPECT_EQ(held->total, cake.price);
  const auto today = build_daily_report(*store_, clock_);
  ASSERT_TRUE(today) << app_error_text(today.error());
  ASSERT_EQ(today->documents.size(), 1u);
  EXPECT_TRUE(today->documents[0].edit_refused);
  EXPECT_EQ(today->documents[0].lines.size(), 1u);

  // Settled and printed at the server's total; the server settles the same order, and the
  // conflict ends there: the order is back on the server's version and went on from it.
  settle(order, "cash");
  const StatusView after = sync();
  EXPECT_EQ(after.conflicts, 0u);
  EXPECT_EQ(after.state, SyncState::online_synced);
  EXPECT_EQ(document_state_text(document(order)->state), "synced");
  const auto settled_today = build_daily_report(*store_, clock_);
  ASSERT_TRUE(settled_today);
  EXPECT_EQ(settled_today->documents.at(0).state, "synced");
  EXPECT_FALSE(settled_today->documents.at(0).pending_settlement);
  EXPECT_EQ(settled_today->documents.at(0).charged_note, "");
  const auto offline = build_offline_report(*store_);
  ASSERT_TRUE(offline);
  EXPECT_EQ(offline->documents_conflict, 0);
  EXPECT_EQ(offline->documents_pending, 0);
  EXPECT_EQ(offline->documents_synced, 1);
  // The refused edit stays listed, with what it asked for.
  auto issues = list_sync_issues(*state_);
  ASSERT_TRUE(issues);
  ASSERT_EQ(issues->size(), 1u);
  EXPECT_NE(issues->at(0).subject.find(money_label(cake.price + 2 * coffee.price)),
            std::string::npos)
      << issues->at(0).subject;
  const auto receipt = build_printable_receipt(*store_, order);
  ASSERT_TRUE(receipt) << app_error_text(receipt.error());
  // An order's receipt has no charges block: its grand total is the sum of its lines.
  ASSERT_EQ(receipt->items.size(), 1u);
  EXPECT_EQ(receipt->items[0].name, cake.name);
  EXPECT_EQ(receipt->items[0].unit_price, cake.price);
  EXPECT_EQ(receipt->items[0].qty, 1.0);
  EXPECT_FALSE(receipt->charges);
  EXPECT_FALSE(receipt->pending_sync);
  const ts::ServerOrder server = server_orders_of(order).at(0);
  EXPECT_TRUE(server.settled);
  EXPECT_EQ(server.total, document(order)->total);
}

TEST_F(SyncChainTest, AnItemARefusedMenuChangeLeftStaleIsFetchedAtEveryContactUntilItComes) {
  ASSERT_NO_FATAL_FAILURE(reprice_the_cake_while_a_run_waits());

  // The change is refused as a conflict and the catalogue cannot be fetched after it.
  server_->script(ts::EndpointScript::respond(ts::Endpoint::catalog_snapshot, 500, "down"));
  EXPECT_EQ(sync().state, SyncState::sync_conflict);
  EXPECT_EQ(local_item(kCake).price, 33000);

  // A heartbeat whose fetch fails again, then a restart: the item stays marked.
  server_->script(
      ts::EndpointScript::respond(ts::Endpoint::catalog_snapshot, 500, "down").always());
  ASSERT_TRUE(send_heartbeat(*state_));
  EXPECT_EQ(local_item(kCake).price, 33000);
  server_->clear_scripts();
  state_.reset();
  ASSERT_NO_FATAL_FAILURE(open_store(random_));
  open_app_state(identifiers(), timeouts());

  // The next contact fetches it; the one after has nothing left to fetch.
  server_->clear_requests();
  ASSERT_TRUE(send_heartbeat(*state_));
  EXPECT_EQ(server_->requests_to(ts::Endpoint::catalog_snapshot).size(), 1u);
  const MenuItem local = local_item(kCake);
  EXPECT_EQ(local.price, 31000);
  EXPECT_EQ(local.version, "2");
  server_->clear_requests();
  ASSERT_TRUE(send_heartbeat(*state_));
  EXPECT_TRUE(server_->requests_to(ts::Endpoint::catalog_snapshot).empty());
}

TEST_F(SyncChainTest, AnEditMadeOnceTheOrderWasKnownFollowsTheEditsMadeBefore) {
  // The order's first edit carries no base: the register did not know the order's version when
  // it was queued. The next edits, made once the creation was accepted, carry that version while
  // the first is still unsent; they follow it at the server.
  struct Case {
    const char* what;
    bool while_the_creation_waits;  // else: the edit's own push fails after the creation's
  };
  ASSERT_NO_FATAL_FAILURE(login());
  for (const Case& c : {Case{"queued while the creation's push waited", true},
                        Case{"left unsent by a failed second push", false}}) {
    SCOPED_TRACE(c.what);
    const std::string order = create_order();
    if (c.while_the_creation_waits) {
      arm_push(1, [](ts::TestServer& server) { server.hang(); });
      auto run = std::async(std::launch::async, [this] { return run_sync(*state_); });
      ASSERT_TRUE(server_->wait_for_held(1, kLimit));
      set_status(order, "confirmed");
      server_->resume();
      ASSERT_EQ(run.wait_for(kLimit), std::future_status::ready);
      ASSERT_TRUE(run.get());
    } else {
      set_status(order, "confirmed");
      server_->script(ts::EndpointScript::delayed(ts::Endpoint::sync_push, 0ms));
      server_->script(ts::EndpointScript::dropped(ts::Endpoint::sync_push));
      EXPECT_FALSE(run_sync(*state_));
    }
    ASSERT_EQ(order_base(order), "1");
    const std::string blind = text(
        "SELECT client_uuid FROM outbox WHERE kind = 'order.status' AND "
        "json_extract(payload, '$.local_uuid') = '" +
        order + "'");
    ASSERT_EQ(outbox_row(blind)->status, "pending");
    set_status(order, "preparing");
    settle(order, "transfer");

    const StatusView view = sync();
    EXPECT_EQ(view.state, SyncState::online_synced);
    EXPECT_EQ(pushed_bases("local_uuid", order), (std::vector<std::string>{"null", "2", "3"}));
    expect_order_in_line(order, "completed", true, "transfer", 4);
    expect_no_sync_issues();
  }
}

TEST_F(SyncChainTest, AChangeQueuedWhileAPushWentUnansweredFollowsItNextTime) {
  ASSERT_NO_FATAL_FAILURE(login());
  toggle(kCake, false);
  arm_push(1, [](ts::TestServer& server) { server.hang(); });
  // This run alone has a budget, so that it gives up on the hung push soon; the runs after it
  // have the client's whole patience.
  auto run = std::async(std::launch::async, [this] {
    const ApiDeadline budget(state_->api(), 5s);
    return run_sync(*state_);
  });
  ASSERT_TRUE(server_->wait_for_held(1, kLimit));
  price(kCake, 130000);
  // The run gives up on the push, whose change the server has carried out.
  ASSERT_EQ(run.wait_for(kLimit), std::future_status::ready);
  EXPECT_FALSE(run.get());
  server_->resume();
  ASSERT_TRUE(server_->wait_until_idle(kLimit));
  EXPECT_EQ(server_item(kCake).version, 2);

  // The next run hears the first change was taken (duplicate) and the second follows it.
  const StatusView view = sync();
  EXPECT_EQ(view.state, SyncState::online_synced);
  EXPECT_EQ(count("SELECT COUNT(*) FROM outbox WHERE status = 'duplicate'"), 1);
  expect_item_in_line(kCake, 130000, false, 3);
  expect_no_sync_issues();
}

// What the register shows of an order, everywhere a cashier sees it, and what the server holds:
// the editor's total (the document), the today row, the ticket and the server's order agree.
struct OrderViews {
  std::int64_t document_total = 0;
  std::string today_total_label;
  std::size_t today_lines = 0;
  std::int64_t ticket_total = 0;
  std::int64_t server_total = 0;
  bool server_settled = false;
};

TEST_F(SyncChainTest, AnOrderEditTheServerAnsweredFailedGoesOutBeforeTheSettleMadeAfterIt) {
  ASSERT_NO_FATAL_FAILURE(login());
  later();
  const MenuItem cake = local_item(kCake);
  const MenuItem coffee = local_item(kCoffee);
  auto made = create_local_order(*state_, "4", {{cake.name, 1.0, cake.price, 0}}, "");
  ASSERT_TRUE(made) << app_error_text(made.error());
  const std::string order = made->client_uuid;
  ASSERT_EQ(sync().state, SyncState::online_synced);

  // The server answers the edit "failed" once; the cashier settles the edited order and prints.
  ts::OperationScript failed;
  failed.type = "order.update";
  failed.status = "failed";
  server_->script(failed);
  later();
  const std::vector<InvoiceLine> lines = {{cake.name, 1.0, cake.price, 0},
                                          {coffee.name, 2.0, coffee.price, 0}};
  ASSERT_TRUE(edit_as_opened(*state_, order, lines));
  const std::int64_t charged = cake.price + 2 * coffee.price;
  EXPECT_EQ(sync().run.value().refused, 1u);
  settle(order, "cash");
  // The next run sends the edit again, and the server fails it again: the settle waits behind it.
  server_->script(failed);
  EXPECT_EQ(sync().run.value().refused, 1u);
  for (const json& op : server_->pushed_operations()) {
    EXPECT_NE(op.value("type", ""), "order.settle") << "the settle overtook the edit";
  }

  EXPECT_FALSE(server_orders_of(order).at(0).settled);

  // A later run sends the edit again and the settle after it: the server holds what was charged.
  EXPECT_EQ(sync().state, SyncState::online_synced);
  const auto receipt = build_printable_receipt(*store_, order);
  ASSERT_TRUE(receipt) << app_error_text(receipt.error());
  std::int64_t ticket = 0;
  for (const auto& item : receipt->items)
    ticket += item.unit_price * static_cast<std::int64_t>(item.qty);
  const auto today = build_daily_report(*store_, clock_);
  ASSERT_TRUE(today) << app_error_text(today.error());
  ASSERT_EQ(today->documents.size(), 1u);
  const ts::ServerOrder server = server_orders_of(order).at(0);
  const OrderViews seen{document(order)->total,
                        today->documents[0].total_label,
                        today->documents[0].lines.size(),
                        ticket,
                        server.total,
                        server.settled};
  const OrderViews expected{charged, money_label(charged), 2, charged, charged, true};
  EXPECT_EQ(seen.document_total, expected.document_total);
  EXPECT_EQ(seen.today_total_label, expected.today_total_label);
  EXPECT_EQ(seen.today_lines, expected.today_lines);
  EXPECT_EQ(seen.ticket_total, expected.ticket_total);
  EXPECT_EQ(seen.server_total, expected.server_total);
  EXPECT_EQ(seen.server_settled, expected.server_settled);
  expect_order_in_line(order, "completed", true, "cash", 3);
  expect_no_sync_issues();
}

TEST_F(SyncChainTest,
       AnEditRefusedAfterTheOrderWasSettledOnItSaysWhatWasTakenAndWhatTheServerHolds) {
  ASSERT_NO_FATAL_FAILURE(login());
  later();
  const MenuItem cake = local_item(kCake);
  const MenuItem coffee = local_item(kCoffee);
  auto made = create_local_order(*state_, "4", {{cake.name, 1.0, cake.price, 0}}, "");
  ASSERT_TRUE(made) << app_error_text(made.error());
  const std::string order = made->client_uuid;
  ASSERT_EQ(sync().state, SyncState::online_synced);

  // The edit fails, the cashier settles at the edited total, and the edit is finally refused.
  ts::OperationScript failed;
  failed.type = "order.update";
  failed.status = "failed";
  server_->script(failed);
  later();
  ASSERT_TRUE(edit_as_opened(
      *state_, order, {{cake.name, 1.0, cake.price, 0}, {coffee.name, 2.0, coffee.price, 0}}));
  const std::int64_t charged = cake.price + 2 * coffee.price;
  sync();
  settle(order, "cash");
  ts::OperationScript refused;
  refused.type = "order.update";
  refused.status = "conflict";
  refused.conflict_type = "version_mismatch";
  server_->script(refused);
  sync();

  // The register holds the server's order, settled at its figure; what was taken is said plainly
  // on the row and on the refused edit's issue.
  const ts::ServerOrder server = server_orders_of(order).at(0);
  EXPECT_TRUE(server.settled);
  EXPECT_EQ(server.total, cake.price);
  EXPECT_EQ(document(order)->total, cake.price);
  const std::string note = "برای این سفارش " + money_label(charged) +
                           " دریافت شد؛ سرور آن را با مبلغ " + money_label(cake.price) +
                           " نگه می\u200cدارد.";
  const auto today = build_daily_report(*store_, clock_);
  ASSERT_TRUE(today);
  EXPECT_EQ(today->documents.at(0).charged_note, note);
  EXPECT_EQ(today->documents.at(0).total_label, money_label(cake.price));
  auto issues = list_sync_issues(*state_);
  ASSERT_TRUE(issues);
  ASSERT_EQ(issues->size(), 1u);
  EXPECT_EQ(issues->at(0).kind, "order.update");
  EXPECT_NE(issues->at(0).subject.find(money_label(charged)), std::string::npos);
  EXPECT_NE(issues->at(0).now_holds.find(note), std::string::npos) << issues->at(0).now_holds;
  const auto receipt = build_printable_receipt(*store_, order);
  ASSERT_TRUE(receipt);
  ASSERT_EQ(receipt->items.size(), 1u);
  // The reprint, the day's figures and the offline report say what was taken beside the server's
  // figure they count.
  EXPECT_EQ(receipt->charged_note, note);
  const std::string counted = "برای سفارش\u200cهایی که ویرایششان رد شد " + money_label(charged) +
                              " دریافت شد؛ سرور آن\u200cها را با مبلغ " + money_label(cake.price) +
                              " نگه می\u200cدارد و این گزارش مبلغ سرور را می\u200cشمارد.";
  EXPECT_EQ(today->charged_note, counted);
  const auto offline = build_offline_report(*store_);
  ASSERT_TRUE(offline);
  EXPECT_EQ(offline->charged_note, counted);
}

TEST_F(SyncChainTest, AnEditIsSavedOnlyOverTheOrderItsEditorOpened) {
  ASSERT_NO_FATAL_FAILURE(login());
  later();
  const MenuItem cake = local_item(kCake);
  const MenuItem tea = local_item(kTea);
  const MenuItem coffee = local_item(kCoffee);
  auto made = create_local_order(*state_, "4", {{cake.name, 1.0, cake.price, 0}}, "");
  ASSERT_TRUE(made) << app_error_text(made.error());
  const std::string order = made->client_uuid;
  ASSERT_EQ(sync().state, SyncState::online_synced);
  const auto revision = [&] {
    const auto today = build_daily_report(*store_, clock_);
    EXPECT_TRUE(today && today->documents.size() == 1u);
    return today && !today->documents.empty() ? today->documents[0].revision : std::string();
  };

  // Test Cashier opens the edit and adds a coffee; Sara edits the same order, adds two teas and
  // saves; then Test Cashier saves.
  const std::string opened = revision();
  state_->set_unlocked_user(CurrentUser{8, "Sara"});
  later();
  const std::vector<InvoiceLine> saras = {{cake.name, 1.0, cake.price, 0},
                                          {tea.name, 2.0, tea.price, 0}};
  ASSERT_TRUE(update_local_order(*state_, order, saras, revision()));
  state_->set_unlocked_user(CurrentUser{kCashier, "Test Cashier"});
  later();
  auto stale = update_local_order(
      *state_, order, {{cake.name, 1.0, cake.price, 0}, {coffee.name, 1.0, coffee.price, 0}},
      opened);
  ASSERT_FALSE(stale);
  EXPECT_EQ(app_error_text(stale.error()),
            "اقلام این سفارش پس از باز شدن ویرایش تغییر کرده است؛ سفارش تازه را ببینید و تغییر "
            "خود را دوباره ثبت کنید.");
  // A status changed meanwhile is named as such; the order as it is now takes the edit.
  const std::string with_teas = revision();
  set_status(order, "confirmed");
  auto after_status = update_local_order(*state_, order, saras, with_teas);
  ASSERT_FALSE(after_status);
  EXPECT_EQ(app_error_text(after_status.error()),
            "وضعیت این سفارش پس از باز شدن ویرایش تغییر کرده است؛ سفارش تازه را ببینید و تغییر "
            "خود را دوباره ثبت کنید.");

  // Sara's lines stand on the register and, after a sync, at the server.
  sync();
  const std::int64_t saras_total = cake.price + 2 * tea.price;
  EXPECT_EQ(document(order)->total, saras_total);
  EXPECT_EQ(server_orders_of(order).at(0).total, saras_total);
  const auto today = build_daily_report(*store_, clock_);
  ASSERT_TRUE(today);
  EXPECT_EQ(today->documents.at(0).lines.size(), 2u);
  EXPECT_EQ(today->documents.at(0).lines.at(1).name, tea.name);
  expect_no_sync_issues();
}

TEST_F(SyncChainTest, AMenuItemsCopyComesBackToTheServersWhileTheCashierKeepsChangingIt) {
  // The server changed the cake while the register's change waited: the register's copy is old.
  ASSERT_NO_FATAL_FAILURE(reprice_the_cake_while_a_run_waits());
  const ts::ServerMenuItem newest = server_item(kCake);

  // The register's change is refused, and the catalogue cannot be fetched after it.
  server_->script(ts::EndpointScript::respond(ts::Endpoint::catalog_snapshot, 500, "down"));
  EXPECT_EQ(sync().state, SyncState::sync_conflict);
  EXPECT_EQ(local_item(kCake).version, "1");

  // A new change made on the version the register knows to be old is refused, and nothing queued.
  later();
  const std::int64_t queued = count("SELECT COUNT(*) FROM outbox");
  auto on_old = set_menu_item_price(*state_, kCake, 35000);
  ASSERT_FALSE(on_old) << "a change was made on a version known to be old";
  EXPECT_EQ(app_error_text(on_old.error()), "نسخهٔ آیتم منو در دسترس نیست؛ ابتدا سینک کنید.");
  EXPECT_EQ(count("SELECT COUNT(*) FROM outbox"), queued);

  // The next completed run brings the server's copy; a change after it is based on it and taken.
  sync();
  MenuItem local = local_item(kCake);
  EXPECT_EQ(local.price, newest.price);
  EXPECT_EQ(local.version, newest.version_text());
  price(kCake, 36000);
  EXPECT_EQ(sync().conflicts, 0u);  // the accepted change ended the conflict
  expect_item_in_line(kCake, 36000, true, newest.version + 1);
}

// ---- Random runs ----

// The seed of a random run: ZELKOR_TEST_SEED when set, else a fresh one.
std::uint64_t run_seed() {
  if (const char* given = std::getenv("ZELKOR_TEST_SEED")) return std::strtoull(given, nullptr, 10);
  return std::random_device{}();
}

struct ModelOrder {
  std::string uuid;
  std::string status = "pending";
  bool settled = false;
  std::string method;
  double qty = 1.0;
  std::int64_t changes = 0;  // accepted changes after the creation
};

struct ModelItem {
  std::int64_t price = 0;
  bool active = true;
  std::int64_t changes = 0;
};

// Random bytes from a seeded generator: the fixture's sequence repeats its identifiers after
// sixteen, fewer than a random run makes. Thread contract: fill from any thread.
class SeededRandom final : public RandomSource {
 public:
  explicit SeededRandom(std::uint64_t seed) : engine_(seed) {}
  void fill(std::span<std::uint8_t> out) override {
    std::lock_guard lock(mutex_);
    for (std::uint8_t& byte : out) byte = static_cast<std::uint8_t>(engine_());
  }

 private:
  std::mutex mutex_;
  std::mt19937_64 engine_;  // guarded by mutex_
};

class SyncChainRandomTest : public SyncChainTest {
 protected:
  RandomSource& identifiers() override { return identifiers_; }

  // One random local change the register allows, made through the service and kept in the
  // model.
  void random_change(std::mt19937_64& rng) {
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    std::vector<std::size_t> open;  // orders that still take changes
    for (std::size_t i = 0; i < orders_.size(); ++i) {
      if (!orders_[i].settled) open.push_back(i);
    }
    const std::size_t choice = pick(10);
    if (choice < 4) {
      const std::int64_t id = pick(2) == 0 ? kCoffee : kCake;
      ModelItem& item = items_[id];
      if (pick(2) == 0) {
        item.active = !item.active;
        ASSERT_NO_FATAL_FAILURE(toggle(id, item.active));
      } else {
        item.price = 10000 + static_cast<std::int64_t>(pick(50)) * 1000;
        ASSERT_NO_FATAL_FAILURE(price(id, item.price));
      }
      ++item.changes;
      return;
    }
    if (open.empty() || (choice == 4 && orders_.size() < 4)) {
      ModelOrder order;
      order.qty = static_cast<double>(1 + pick(3));
      order.uuid = create_order(order.qty);
      ASSERT_FALSE(order.uuid.empty());
      orders_.push_back(order);
      return;
    }
    ModelOrder& order = orders_[open[pick(open.size())]];
    const bool editable = order.status == "pending" || order.status == "confirmed";
    if (choice == 9 || order.status == "completed") {
      const char* methods[] = {"cash", "card", "transfer"};
      order.method = methods[pick(3)];
      ASSERT_NO_FATAL_FAILURE(settle(order.uuid, order.method));
      order.settled = true;
      order.status = "completed";
    } else if (choice == 8 && editable) {
      order.qty = static_cast<double>(1 + pick(3));
      ASSERT_NO_FATAL_FAILURE(update(order.uuid, order.qty));
    } else {
      const char* statuses[] = {"confirmed", "preparing", "ready", "completed"};
      order.status = statuses[pick(4)];
      ASSERT_NO_FATAL_FAILURE(set_status(order.uuid, order.status));
    }
    ++order.changes;
  }

  // A sync with a random fault, or none; with a hang, changes are made while the push waits.
  // The test server keeps its records in memory only, so a restart is not among the faults.
  void random_sync(std::mt19937_64& rng) {
    const auto pending = count("SELECT COUNT(*) FROM outbox WHERE status = 'pending'");
    using Script = ts::EndpointScript;
    switch (rng() % 7) {
      case 0:
        server_->script(Script::dropped(ts::Endpoint::sync_push));
        break;
      case 1:
        server_->script(Script::lost_answer(ts::Endpoint::sync_push));
        break;
      case 2:
        server_->script(Script::dropped(ts::Endpoint::sync_pull));
        break;
      case 3:
        server_->script(Script::lost_answer(ts::Endpoint::sync_ack));
        break;
      case 4:
        if (pending > 0) {
          ++hangs_;
          arm_push(1, [](ts::TestServer& server) { server.hang(); });
          auto run = std::async(std::launch::async, [this] { return run_sync(*state_); });
          const bool held = server_->wait_for_held(1, kLimit);
          if (held) {
            const std::size_t meanwhile = 1 + rng() % 3;
            for (std::size_t i = 0; i < meanwhile && !HasFatalFailure(); ++i) random_change(rng);
          }
          // Resumed whatever happened, so that the run ends.
          server_->resume();
          ASSERT_EQ(run.wait_for(kLimit), std::future_status::ready);
          (void)run.get();
          disarm();
          ASSERT_TRUE(held) << "the push never reached the server";
          return;
        }
        break;
      default:
        break;
    }
    (void)run_sync(*state_);
  }

  const std::uint64_t seed_ = run_seed();
  SeededRandom identifiers_{seed_};  // the register's identifiers, repeatable by the seed
  std::vector<ModelOrder> orders_;
  std::map<std::int64_t, ModelItem> items_;
  int hangs_ = 0;
};

TEST_F(SyncChainRandomTest, RandomChangesSyncsAndFaultsEndWithTheServerAsTheRegister) {
  const std::uint64_t seed = seed_;
  SCOPED_TRACE("seed " + std::to_string(seed) +
               " (rerun with ZELKOR_TEST_SEED=" + std::to_string(seed) + ")");
  std::mt19937_64 rng(seed);
  ASSERT_NO_FATAL_FAILURE(login());
  for (const std::int64_t id : {kCoffee, kCake}) {
    items_[id] = ModelItem{server_item(id).price, server_item(id).is_active, 0};
  }

  constexpr int kSteps = 80;
  for (int step = 0; step < kSteps; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    if (rng() % 4 == 0) {
      ASSERT_NO_FATAL_FAILURE(random_sync(rng));
    } else {
      ASSERT_NO_FATAL_FAILURE(random_change(rng));
    }
  }

  // A few clean syncs bring everything in.
  server_->clear_scripts();
  for (int run = 0; run < 5 && count("SELECT COUNT(*) FROM outbox WHERE status NOT IN "
                                     "('synced', 'duplicate')") > 0;
       ++run) {
    (void)run_sync(*state_);
  }
  const StatusView view = sync();
  EXPECT_EQ(view.state, SyncState::online_synced);
  EXPECT_EQ(count("SELECT COUNT(*) FROM outbox WHERE status NOT IN ('synced', 'duplicate')"), 0);
  expect_no_sync_issues();

  // Every change applied once: each record's version counts its changes exactly.
  for (const auto& [id, item] : items_) {
    expect_item_in_line(id, item.price, item.active, 1 + item.changes);
  }
  for (const ModelOrder& order : orders_) {
    expect_order_in_line(order.uuid, order.status, order.settled, order.method, 1 + order.changes);
    const auto at_server = server_orders_of(order.uuid);
    ASSERT_EQ(at_server.size(), 1u);
    EXPECT_EQ(at_server[0].total, static_cast<std::int64_t>(order.qty) * server_item(kTea).price);
  }
  // Each queued operation reached the server; one sent again was answered duplicate, never
  // applied twice.
  std::map<std::string, int> pushes;
  for (const json& op : server_->pushed_operations()) {
    ++pushes[op["client_uuid"].get<std::string>()];
  }
  const auto rows = count("SELECT COUNT(*) FROM outbox");
  EXPECT_EQ(pushes.size(), static_cast<std::size_t>(rows));
  for (std::int64_t i = 0; i < rows; ++i) {
    const std::string uuid =
        text("SELECT client_uuid FROM outbox ORDER BY rowid LIMIT 1 OFFSET " + std::to_string(i));
    EXPECT_GE(pushes[uuid], 1) << uuid;
    if (outbox_row(uuid)->status == "duplicate") {
      EXPECT_GE(pushes[uuid], 2) << uuid;
    }
  }
  RecordProperty("seed", std::to_string(seed));
  RecordProperty("hangs", hangs_);
}

}  // namespace
}  // namespace zelkor::sync_test

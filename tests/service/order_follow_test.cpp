// The register's copy of an order and the server's: another writer (another device, the panel)
// changes an order at the server; the register, against the project's test server, shows,
// settles, prints and counts what the server holds and bases its next change on the server's
// version; with a change of its own waiting, it says at once that the server moved on, and an
// edit the server then refuses comes back to the server's newest copy.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/json_text.h"
#include "core/receipt_text.h"
#include "order_edits.h"
#include "printing/printable_receipt.h"
#include "server_order_fixture.h"
#include "service/daily_report.h"
#include "service/local_orders.h"
#include "service/printable_receipt_builder.h"
#include "service/service_texts.h"
#include "service/sync_issues.h"
#include "service/sync_run.h"
#include "storage/menu_store.h"
#include "time_util/time_util.h"

namespace zelkor::sync_test {
namespace {

using service_test::edit_as_opened;
using service_test::settle_as_shown;

class OrderFollowTest : public ServerOrderTest {
 protected:
  std::string create(const std::vector<InvoiceLine>& lines) {
    auto made = create_local_order(*state_, "", lines, "");
    EXPECT_TRUE(made) << app_error_text(made.error());
    return made ? made->client_uuid : std::string();
  }

  // Another writer changes the order's lines at the server, as a push of "order.update" on the
  // server's version would: the items in the server's update form, the total, the next version.
  ts::ServerOrder changed_elsewhere(const std::string& uuid,
                                    const std::vector<std::pair<std::string, double>>& lines,
                                    bool with_items = true) {
    ts::ServerOrder order = at_server(uuid);
    nlohmann::json items = nlohmann::json::array();
    std::int64_t total = 0;
    for (const auto& [name, qty] : lines) {
      const std::int64_t price = name == kTea      ? kTeaPrice
                                 : name == kCoffee ? kCoffeePrice
                                                   : kCakePrice;
      items.push_back(
          {{"category", ""}, {"name", name}, {"price", price}, {"qty", qty}, {"subcategory", ""}});
      total += static_cast<std::int64_t>(price * qty);
    }
    order.total = total;
    order.payload["total"] = total;
    if (with_items) {
      order.payload["items"] = items;
    } else {
      order.payload.erase("items");
    }
    return server_->put_order(order);
  }

  std::vector<std::pair<std::string, double>> lines_of(const DocumentSummary& doc) {
    std::vector<std::pair<std::string, double>> out;
    for (const auto& line : doc.lines) out.emplace_back(line.name, line.qty);
    return out;
  }

  std::vector<std::pair<std::string, double>> ticket(const std::string& uuid) {
    auto receipt = build_printable_receipt(*state_, uuid);
    EXPECT_TRUE(receipt);
    std::vector<std::pair<std::string, double>> out;
    if (receipt) {
      for (const auto& line : receipt->items) out.emplace_back(line.name, line.qty);
    }
    return out;
  }

  // The base versions the server received for the order's edits, in order.
  std::vector<std::string> pushed_bases(const std::string& uuid) {
    std::vector<std::string> bases;
    for (const auto& op : server_->pushed_operations()) {
      const auto& payload = op["payload"];
      if (!payload.is_object() || payload.value("local_uuid", "") != uuid) continue;
      bases.push_back(payload["base_version"].is_string()
                          ? payload["base_version"].get<std::string>()
                          : "null");
    }
    return bases;
  }
};

TEST_F(OrderFollowTest, AnOrderChangedElsewhereIsShownSettledAndPrintedAsTheServerHoldsIt) {
  const std::string uuid = create({{kTea, 1.0, 0, 0}});
  sync();
  const std::string opened_before = service_test::opened_revision(*state_, uuid);
  const ts::ServerOrder moved = changed_elsewhere(uuid, {{kTea, 1.0}, {kCake, 2.0}});
  ASSERT_EQ(moved.total, kTeaPrice + 2 * kCakePrice);
  ASSERT_EQ(moved.version, 2);

  EXPECT_EQ(sync().state, SyncState::online_synced);
  const DocumentSummary shown = row(uuid);
  const std::vector<std::pair<std::string, double>> both = {{kTea, 1.0}, {kCake, 2.0}};
  EXPECT_EQ(lines_of(shown), both);
  EXPECT_EQ(shown.total, moved.total);
  EXPECT_EQ(shown.total_label, money_label(moved.total));
  EXPECT_EQ(shown.state, "synced");
  EXPECT_EQ(shown.server_note, "");
  EXPECT_EQ(ticket(uuid), both);

  // An editor opened on the older copy is refused as opened on another version.
  auto stale = update_local_order(*state_, uuid, {{kTea, 1.0, 0, 0}}, opened_before);
  ASSERT_FALSE(stale);
  EXPECT_EQ(stale.error().payload(), kOrderLinesChangedText);
  EXPECT_EQ(stale.error().reason(), kOrderChangedReason);

  // The next edit is based on the server's version and is taken; the settle after it too, at the
  // total the row shows.
  auto edited =
      edit_as_opened(*state_, uuid, {{kTea, 1.0, 0, 0}, {kCake, 2.0, 0, 0}, {kCoffee, 1.0, 0, 0}});
  ASSERT_TRUE(edited) << app_error_text(edited.error());
  const std::int64_t charged = moved.total + kCoffeePrice;
  EXPECT_EQ(edited->total, charged);
  auto settled = settle_local_order(*state_, uuid, "cash", charged);
  ASSERT_TRUE(settled) << app_error_text(settled.error());
  const StatusView after = sync();
  EXPECT_EQ(after.state, SyncState::online_synced);
  EXPECT_EQ(after.conflicts, 0);
  const ts::ServerOrder held = at_server(uuid);
  EXPECT_TRUE(held.settled);
  EXPECT_EQ(held.total, charged);
  EXPECT_EQ(pushed_bases(uuid), (std::vector<std::string>{"2", "3"}));
  EXPECT_EQ(row(uuid).total, charged);
  EXPECT_TRUE(row(uuid).settled);
}

TEST_F(OrderFollowTest, ATotalSentWithoutItsLinesIsShownWithAPlainNoteAndSettledAtIt) {
  const std::string uuid = create({{kTea, 1.0, 0, 0}});
  sync();
  const ts::ServerOrder moved = changed_elsewhere(uuid, {{kTea, 1.0}, {kCake, 1.0}}, false);
  sync();
  const DocumentSummary shown = row(uuid);
  EXPECT_EQ(shown.total, moved.total);
  EXPECT_EQ(shown.server_note, kOrderServerTotalOnlyText);
  // A settle at the total shown before the sync is refused, naming the total held now.
  auto old = settle_local_order(*state_, uuid, "card", kTeaPrice);
  ASSERT_FALSE(old);
  EXPECT_EQ(old.error().payload(), std::string(kOrderTotalChangedPrefix) +
                                       money_label(moved.total) +
                                       std::string(kOrderTotalChangedSuffix));
  ASSERT_TRUE(settle_as_shown(*state_, uuid, "card"));
  EXPECT_EQ(sync().conflicts, 0);
  EXPECT_TRUE(at_server(uuid).settled);
}

TEST_F(OrderFollowTest, APulledOrderThatDoesNotReadIsKeptOutWithOneIssueNamingIt) {
  // Each case changes the server's newer copy of an order as a hostile pull page would.
  struct Case {
    const char* what;
    std::function<void(nlohmann::json&)> change;
    std::string detail;  // how the issue's detail starts
  };
  const std::vector<Case> cases = {
      {"total the lines do not make", [](auto& o) { o["total"] = 2 * kTeaPrice; }, "total: 90000"},
      {"negative total",
       [](auto& o) {
         o.erase("items");
         o["total"] = -5;
       },
       "total: -5"},
      {"quantity 0",
       [](auto& o) {
         o["items"][0]["qty"] = 0;
         o["total"] = 0;
       },
       "items[0].qty: 0"},
      {"negative quantity", [](auto& o) { o["items"][0]["qty"] = -1.0; }, "items[0].qty: -1.0"},
      {"line discount above the line", [](auto& o) { o["items"][0]["discount"] = kTeaPrice + 1; },
       "items[0].discount"},
      {"version not a number", [](auto& o) { o["version"] = "v9"; }, R"(version: "v9")"},
      {"version past range", [](auto& o) { o["version"] = "99999999999999999999"; },
       R"(version: "99999999999999999999")"},
      {"status unknown", [](auto& o) { o["status"] = "lost"; }, R"(status: "lost")"},
      {"settled not a flag", [](auto& o) { o["settled"] = "yes"; }, R"(settled: "yes")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string uuid = create({{kTea, 1.0, 0, 0}});
    sync();
    const std::optional<LocalDocument> before = service_test::stored_order(*state_, uuid);
    ASSERT_TRUE(before);
    const std::string recorded = text(
        "SELECT status || '|' || total || '|' || settled || '|' || version FROM server_orders "
        "WHERE client_uuid = '" +
        uuid + "'");

    nlohmann::json order = at_server(uuid).to_json();
    order["version"] = "2";
    order["settled"] = true;
    order["status"] = "completed";
    c.change(order);
    server_->script(ts::EndpointScript::respond(
        ts::Endpoint::sync_pull, 200,
        R"({"success":true,"data":{"orders":[)" + order.dump() + "]}}"));
    sync();

    // The held copy stays as it was: the local order and its server record.
    const std::optional<LocalDocument> after = service_test::stored_order(*state_, uuid);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->payload, before->payload);
    EXPECT_EQ(after->total, before->total);
    EXPECT_EQ(text("SELECT status || '|' || total || '|' || settled || '|' || version FROM "
                   "server_orders WHERE client_uuid = '" +
                   uuid + "'"),
              recorded);
    auto issues = list_sync_issues(*state_);
    ASSERT_TRUE(issues);
    std::vector<SyncIssue> named;
    for (const SyncIssue& issue : *issues) {
      if (issue.kind == "order.pulled" && issue.client_uuid == uuid) named.push_back(issue);
    }
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].detail.rfind(c.detail, 0), 0u) << named[0].detail;
    EXPECT_NE(named[0].subject.find(before->local_number), std::string::npos);
    EXPECT_NE(named[0].now_holds.find(money_label(before->total)), std::string::npos);
  }

  // A later pull that reads takes the order and its issue goes.
  const std::string uuid = server_->orders().front().client_uuid;
  const ts::ServerOrder moved = changed_elsewhere(uuid, {{kTea, 1.0}, {kCake, 1.0}});
  sync();
  EXPECT_EQ(row(uuid).total, moved.total);
  auto issues = list_sync_issues(*state_);
  ASSERT_TRUE(issues);
  for (const SyncIssue& issue : *issues) EXPECT_NE(issue.client_uuid, uuid);
}

// The order's ticket: the receipt record's total, and the text receipt's bytes as text.
std::pair<PrintableReceipt, std::string> printed(AppState& state, const std::string& uuid) {
  auto receipt = build_printable_receipt(state, uuid);
  EXPECT_TRUE(receipt) << app_error_text(receipt.error());
  if (!receipt) return {};
  const std::vector<std::uint8_t> bytes = render_escpos_receipt(to_receipt_text(*receipt));
  return {*receipt, std::string(bytes.begin(), bytes.end())};
}

TEST_F(OrderFollowTest, TheTicketPrintsTheTotalTheRowShowsAndNamesWhatTheLinesDoNotMake) {
  // Another writer gives a discount on the whole order, or sends a new total without its lines.
  struct Case {
    const char* what;
    bool with_items;
    std::int64_t discount;
  };
  for (const Case& c : {Case{"discount", true, 30000}, Case{"total without lines", false, 0}}) {
    SCOPED_TRACE(c.what);
    const std::string uuid = create({{kTea, 1.0, 0, 0}, {kCoffee, 1.0, 0, 0}});
    sync();
    ts::ServerOrder moved = at_server(uuid);
    if (c.with_items) {
      moved.total -= c.discount;
      moved.payload["discount"] = c.discount;
    } else {
      moved = changed_elsewhere(uuid, {{kTea, 1.0}, {kCake, 1.0}}, false);
    }
    moved.payload["total"] = moved.total;
    moved = server_->put_order(moved);
    sync();

    const DocumentSummary shown = row(uuid);
    ASSERT_EQ(shown.total, moved.total);
    const auto [receipt, text] = printed(*state_, uuid);
    EXPECT_EQ(receipt.total, moved.total);
    ASSERT_TRUE(receipt.charges);
    EXPECT_EQ(receipt.charges->subtotal, kTeaPrice + kCoffeePrice);
    EXPECT_EQ(receipt.charges->discount_amount, c.discount);
    EXPECT_EQ(receipt.charges->total, moved.total);
    EXPECT_EQ(receipt.total_note, shown.server_note);
    // The text ticket's grand total is the row's, and the row's note is under it.
    EXPECT_NE(text.find(std::to_string(moved.total)), std::string::npos);
    if (!shown.server_note.empty()) {
      EXPECT_NE(text.find(kOrderServerTotalOnlyText.substr(0, 40)), std::string::npos);
    }
    // The settle goes at the row's total and the server holds it.
    ASSERT_TRUE(settle_as_shown(*state_, uuid, "cash"));
    EXPECT_EQ(sync().conflicts, 0);
    EXPECT_TRUE(at_server(uuid).settled);
    EXPECT_EQ(at_server(uuid).total, shown.total);
  }
}

TEST_F(OrderFollowTest, AnEditKeepsTheDiscountGivenElsewhere) {
  const std::string uuid = create({{kTea, 1.0, 0, 0}, {kCoffee, 1.0, 0, 0}});
  sync();
  ts::ServerOrder moved = at_server(uuid);
  moved.total -= 30000;
  moved.payload["discount"] = 30000;
  moved.payload["total"] = moved.total;
  moved = server_->put_order(moved);
  sync();
  ASSERT_EQ(row(uuid).total, kTeaPrice + kCoffeePrice - 30000);

  auto edited =
      edit_as_opened(*state_, uuid, {{kTea, 1.0, 0, 0}, {kCoffee, 1.0, 0, 0}, {kCake, 1.0, 0, 0}});
  ASSERT_TRUE(edited) << app_error_text(edited.error());
  const std::int64_t kept = kTeaPrice + kCoffeePrice + kCakePrice - 30000;
  EXPECT_EQ(edited->total, kept);
  EXPECT_EQ(sync().conflicts, 0);
  EXPECT_EQ(at_server(uuid).total, kept);
  EXPECT_EQ(row(uuid).total, kept);
  EXPECT_EQ(printed(*state_, uuid).first.charges->discount_amount, 30000);
}

TEST_F(OrderFollowTest, AnOrderWithoutItsLinesTakesNoEditUntilTheyCome) {
  const std::string uuid = create({{kTea, 1.0, 0, 0}});
  sync();
  changed_elsewhere(uuid, {{kTea, 1.0}, {kCake, 1.0}}, false);
  sync();
  ASSERT_TRUE(row(uuid).lines_missing);
  auto refused = edit_as_opened(*state_, uuid, {{kTea, 2.0, 0, 0}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().payload(), kOrderLinesMissingText);
  EXPECT_EQ(server_->orders().size(), 1u);
  EXPECT_EQ(pushed_bases(uuid), std::vector<std::string>{});

  // The lines come with the next change: the note goes and the edit is taken on them.
  const ts::ServerOrder full = changed_elsewhere(uuid, {{kTea, 1.0}, {kCake, 1.0}});
  sync();
  const DocumentSummary shown = row(uuid);
  EXPECT_FALSE(shown.lines_missing);
  EXPECT_EQ(shown.server_note, "");
  auto edited =
      edit_as_opened(*state_, uuid, {{kTea, 1.0, 0, 0}, {kCake, 1.0, 0, 0}, {kTea, 1.0, 0, 0}});
  ASSERT_TRUE(edited) << app_error_text(edited.error());
  EXPECT_EQ(sync().conflicts, 0);
  EXPECT_EQ(at_server(uuid).total, full.total + kTeaPrice);
}

TEST_F(OrderFollowTest, WithItsOwnEditWaitingTheRowSaysTheServerMovedAndARefusalComesBackToIt) {
  const std::string uuid = create({{kTea, 1.0, 0, 0}});
  sync();
  // The register's edit is answered "failed" once and waits; another writer changes the order.
  ts::OperationScript failed;
  failed.type = "order.update";
  failed.status = "failed";
  server_->script(failed);
  ASSERT_TRUE(edit_as_opened(*state_, uuid, {{kTea, 2.0, 0, 0}}));
  sync();
  const ts::ServerOrder moved = changed_elsewhere(uuid, {{kTea, 1.0}, {kCake, 2.0}});
  server_->script(failed);
  sync();

  // The row keeps the register's edit and says at once that the server moved on.
  DocumentSummary shown = row(uuid);
  EXPECT_EQ(lines_of(shown), (std::vector<std::pair<std::string, double>>{{kTea, 2.0}}));
  EXPECT_EQ(shown.server_note, std::string(kOrderServerMovedPrefix) + money_label(moved.total) +
                                   std::string(kOrderServerMovedSuffix));

  // Sent again, the edit is refused on the server's newer version: the register shows the
  // server's newest order, not the one it last had accepted, and settles it on its version.
  EXPECT_EQ(sync().state, SyncState::sync_conflict);
  shown = row(uuid);
  EXPECT_TRUE(shown.edit_refused);
  EXPECT_EQ(shown.server_note, "");
  EXPECT_EQ(lines_of(shown),
            (std::vector<std::pair<std::string, double>>{{kTea, 1.0}, {kCake, 2.0}}));
  EXPECT_EQ(shown.total, moved.total);
  EXPECT_EQ(ticket(uuid), lines_of(shown));
  ASSERT_TRUE(settle_as_shown(*state_, uuid, "cash"));
  const StatusView after = sync();
  EXPECT_EQ(after.conflicts, 0);
  EXPECT_EQ(after.state, SyncState::online_synced);
  EXPECT_TRUE(at_server(uuid).settled);
  EXPECT_EQ(at_server(uuid).total, moved.total);
}

}  // namespace
}  // namespace zelkor::sync_test

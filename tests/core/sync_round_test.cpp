#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/core_texts.h"
#include "core/sync.h"

namespace zelkor {
namespace {

// A transport that answers from a script and records what the round asked of it. While push
// runs it also looks at the caller's list, to see what the round had marked by then.
class ScriptedTransport final : public SyncTransport {
 public:
  using PushAnswer = Expected<std::vector<PushResult>, SyncError>;

  explicit ScriptedTransport(const std::vector<OutboxEntry>* watched = nullptr)
      : watched_(watched) {}

  PushAnswer push_answer = std::vector<PushResult>{};
  // When set, answers each push instead of push_answer.
  std::function<PushAnswer(std::span<const PushItem>)> answer_push;
  Expected<PullResponse, SyncError> pull_answer = PullResponse{};
  Expected<void, SyncError> ack_answer = {};

  std::vector<std::string> calls;
  std::vector<PushItem> pushed;               // the last push's items
  std::vector<std::vector<PushItem>> pushes;  // every push's items, in order
  std::vector<OutboxEntry> seen_at_push;
  std::optional<std::string> pulled_with;
  std::string acked;

  Expected<std::vector<PushResult>, SyncError> push(std::span<const PushItem> items) override {
    calls.push_back("push");
    pushed.assign(items.begin(), items.end());
    pushes.push_back(pushed);
    if (watched_ != nullptr) seen_at_push = *watched_;
    return answer_push ? answer_push(items) : push_answer;
  }
  Expected<PullResponse, SyncError> pull(const std::optional<std::string>& cursor) override {
    calls.push_back("pull");
    pulled_with = cursor;
    return pull_answer;
  }
  Expected<void, SyncError> ack(std::string_view cursor) override {
    calls.push_back("ack");
    acked = std::string(cursor);
    return ack_answer;
  }

 private:
  const std::vector<OutboxEntry>* watched_;
};

std::string uuid_n(int n) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "00000000-0000-4000-8000-%012d", n);
  return buf;
}

// Entry n was made at second n of the hour, so its push order is its number.
OutboxEntry entry(int n, std::string kind = "invoice.create") {
  OutboxEntry e;
  e.client_uuid = uuid_n(n);
  e.business_id = 5;
  e.device_id = "dev-7";
  e.user_id = 9;
  e.kind = std::move(kind);
  e.payload = {{"n", n}};
  char at[40];
  std::snprintf(at, sizeof at, "2024-05-01T10:%02d:%02dZ", n / 60, n % 60);
  e.client_created_at = at;
  return e;
}

Lease lease_allowing(std::vector<std::string> allowlist) {
  Lease lease;
  lease.offline_allowlist = std::move(allowlist);
  return lease;
}

PushResult result(int n, std::string_view status) {
  PushResult r;
  r.client_uuid = uuid_n(n);
  r.status = push_status_from_text(status);
  return r;
}

PullResponse pull_reply(std::optional<std::string> cursor, std::size_t orders) {
  PullResponse reply;
  reply.cursor = std::move(cursor);
  reply.orders.assign(orders, nlohmann::json::object());
  return reply;
}

const Lease kInvoices = lease_allowing({"invoice.create"});

TEST(SyncRoundTest, PushesMarksPullsAndAcknowledges) {
  std::vector<OutboxEntry> entries = {entry(3), entry(1), entry(2), entry(4)};
  entries[1].base_version = "b1";
  ScriptedTransport transport(&entries);
  PushResult synced = result(1, "synced");
  synced.server_id = 501;
  synced.server_version = "v501";
  transport.push_answer =
      std::vector<PushResult>{synced, result(3, "duplicate"), result(2, "conflict")};
  transport.pull_answer = pull_reply("c-2", 3);

  auto report = run_sync_round(kPushBatchLimit, entries, kInvoices, transport, "c-1");
  ASSERT_TRUE(report) << sync_error_text(report.error());
  EXPECT_EQ(*report, (SyncReport{.cursor = "c-2",
                                 .pushed = 4,
                                 .synced = 1,
                                 .duplicate = 1,
                                 .conflict = 1,
                                 .failed = 1,
                                 .pulled = 3}));
  EXPECT_EQ(transport.calls, (std::vector<std::string>{"push", "pull", "ack"}));
  EXPECT_EQ(transport.pulled_with, "c-1");
  EXPECT_EQ(transport.acked, "c-2");

  // The batch goes out in push order, each item a copy of its entry.
  ASSERT_EQ(transport.pushed.size(), 4u);
  const std::vector<std::size_t> order = {1, 2, 0, 3};
  for (std::size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(transport.pushed[i], push_item_from_entry(entries[order[i]]));
  }
  EXPECT_EQ(transport.pushed[0].base_version, "b1");
  EXPECT_EQ(transport.pushed[0].payload, nlohmann::json({{"n", 1}}));
  // While push ran, every entry of the batch was sending with one more attempt.
  for (const OutboxEntry& seen : transport.seen_at_push) {
    EXPECT_EQ(seen.status, OutboxStatus::sending) << seen.client_uuid;
    EXPECT_EQ(seen.attempts, 1u);
  }

  EXPECT_EQ(entries[1].status, OutboxStatus::synced);
  EXPECT_EQ(entries[1].server_id, 501);
  EXPECT_EQ(entries[1].server_version, "v501");
  EXPECT_EQ(entries[0].status, OutboxStatus::duplicate);
  EXPECT_EQ(entries[2].status, OutboxStatus::conflict);
  EXPECT_EQ(entries[2].last_error, "این عملیات با داده\u200cهای سرور تعارض دارد.");
  EXPECT_EQ(entries[3].status, OutboxStatus::failed);
  EXPECT_EQ(entries[3].last_error, std::string(kNoResultText));
  for (const OutboxEntry& e : entries) EXPECT_EQ(e.attempts, 1u);
}

TEST(SyncRoundTest, TakesAtMostTheLimitInPushOrderAndSkipsKindsNotAllowed) {
  // 60 allowed entries listed newest first, with two not-allowed kinds among the oldest.
  std::vector<OutboxEntry> entries;
  for (int n = 60; n >= 1; --n) {
    entries.push_back(entry(n));
    entries.back().attempts = 2;
  }
  entries.push_back(entry(0, "menu.price"));
  entries.push_back(entry(0, "Invoice.Create"));
  entries.back().client_uuid = uuid_n(99);
  ScriptedTransport transport;

  auto report = run_sync_round(50, entries, kInvoices, transport, std::nullopt);
  ASSERT_TRUE(report);
  EXPECT_EQ(report->pushed, 50u);
  EXPECT_EQ(report->failed, 50u);  // the empty answer leaves them all without a result
  ASSERT_EQ(transport.pushed.size(), 50u);
  for (int n = 1; n <= 50; ++n) EXPECT_EQ(transport.pushed[n - 1].client_uuid, uuid_n(n));

  for (const OutboxEntry& e : entries) {
    const int n = e.payload["n"].get<int>();
    if (e.kind != "invoice.create") {
      EXPECT_EQ(e.status, OutboxStatus::pending);
      EXPECT_EQ(e.attempts, 0u);
    } else if (n <= 50) {
      EXPECT_EQ(e.status, OutboxStatus::failed) << n;
      EXPECT_EQ(e.attempts, 3u) << n;
    } else {
      EXPECT_EQ(e.status, OutboxStatus::pending) << n;
      EXPECT_EQ(e.attempts, 2u) << n;
      EXPECT_FALSE(e.last_error) << n;
    }
  }
}

TEST(SyncRoundTest, NothingToSendStillPullsAndAcknowledges) {
  struct Case {
    const char* what;
    std::size_t limit;
    Lease lease;
    std::vector<OutboxEntry> entries;
  };
  std::vector<OutboxEntry> settled = {entry(1), entry(2), entry(3), entry(4)};
  settled[0].status = OutboxStatus::duplicate;
  settled[1].status = OutboxStatus::conflict;
  settled[2].status = OutboxStatus::synced;
  settled[3].status = OutboxStatus::sending;
  const Case cases[] = {
      {"empty allowlist", 50, lease_allowing({}), {entry(1), entry(2)}},
      {"limit of zero", 0, kInvoices, {entry(1), entry(2)}},
      {"no entries", 50, kInvoices, {}},
      {"only entries that are neither pending nor failed", 50, kInvoices, settled},
  };
  for (const Case& c : cases) {
    std::vector<OutboxEntry> entries = c.entries;
    ScriptedTransport transport;
    transport.pull_answer = pull_reply("c-9", 0);
    auto report = run_sync_round(c.limit, entries, c.lease, transport, std::nullopt);
    ASSERT_TRUE(report) << c.what;
    EXPECT_EQ(*report, (SyncReport{.cursor = "c-9"})) << c.what;
    EXPECT_EQ(transport.calls, (std::vector<std::string>{"pull", "ack"})) << c.what;
    EXPECT_FALSE(transport.pulled_with) << c.what;
    EXPECT_EQ(entries, c.entries) << c.what;
  }
}

TEST(SyncRoundTest, FailedPushPutsTheBatchBackInTheQueue) {
  std::vector<OutboxEntry> entries = {entry(1), entry(2), entry(3, "menu.price"), entry(4)};
  entries[0].attempts = 4;
  entries[3].attempts = std::numeric_limits<std::uint32_t>::max();
  entries[0].server_version = "v-old";
  entries[1].last_error = "earlier";
  ScriptedTransport transport;
  transport.push_answer = fail(SyncError::transport("connection refused"));

  auto report = run_sync_round(50, entries, kInvoices, transport, "c-1");
  ASSERT_FALSE(report);
  EXPECT_EQ(report.error(), SyncError::transport("connection refused"));
  EXPECT_EQ(transport.calls, std::vector<std::string>{"push"});  // no pull, no ack

  EXPECT_EQ(entries[0].status, OutboxStatus::pending);
  EXPECT_EQ(entries[0].attempts, 5u);
  EXPECT_EQ(entries[0].last_error, "transport error: connection refused");
  EXPECT_EQ(entries[0].server_version, "v-old");
  EXPECT_EQ(entries[1].status, OutboxStatus::pending);
  EXPECT_EQ(entries[1].attempts, 1u);
  EXPECT_EQ(entries[1].last_error, "transport error: connection refused");
  EXPECT_EQ(entries[2], entry(3, "menu.price"));  // not in the batch: untouched
  EXPECT_EQ(entries[3].status, OutboxStatus::pending);
  EXPECT_EQ(entries[3].attempts, std::numeric_limits<std::uint32_t>::max());  // no wrap to 0
}

TEST(SyncRoundTest, ResultStatusesAreMatchedExactly) {
  struct Case {
    std::string status;
    std::optional<std::string> message;
    std::optional<std::string> conflict;
    OutboxStatus want;
    std::optional<std::string> last_error;
  };
  // The texts the cashier reads: the server's Persian words, or a Persian text with the
  // server's code or English words after it in brackets.
  const std::string refused = "سینک ناموفق بود.";
  const std::string general = "این عملیات با داده\u200cهای سرور تعارض دارد.";
  const std::string stale = "این سند روی سرور تغییر کرده و نسخهٔ این دستگاه قدیمی است.";
  const Case cases[] = {
      {"SYNCED", std::nullopt, std::nullopt, OutboxStatus::failed, refused},
      {"Duplicate", "no such state", std::nullopt, OutboxStatus::failed,
       refused + " (no such state)"},
      {" conflict", std::nullopt, "stock", OutboxStatus::failed, refused},
      {"", "", std::nullopt, OutboxStatus::failed, ""},
      {"rejected", "بسته شده", std::nullopt, OutboxStatus::failed, "بسته شده"},
      {"conflict", "msg", "price changed", OutboxStatus::conflict, general + " (price changed)"},
      {"conflict", "msg", std::nullopt, OutboxStatus::conflict, general + " (msg)"},
      {"conflict", std::nullopt, std::nullopt, OutboxStatus::conflict, general},
      {"conflict", "نسخهٔ سفارش قدیمی است", "version_mismatch", OutboxStatus::conflict,
       "نسخهٔ سفارش قدیمی است (version_mismatch)"},
      {"conflict", "based on version 3", "version_mismatch", OutboxStatus::conflict,
       stale + " (version_mismatch)"},
      {"conflict", std::nullopt, "already_settled", OutboxStatus::conflict,
       "این سفارش روی سرور تسویه شده است. (already_settled)"},
      {"synced", "ignored", "ignored", OutboxStatus::synced, std::nullopt},
  };
  for (const Case& c : cases) {
    std::vector<OutboxEntry> entries = {entry(1)};
    entries[0].last_error = "before";
    ScriptedTransport transport;
    PushResult r = result(1, c.status);
    r.message = c.message;
    r.conflict = c.conflict;
    transport.push_answer = std::vector<PushResult>{r};
    auto report = run_sync_round(50, entries, kInvoices, transport, std::nullopt);
    ASSERT_TRUE(report) << c.status;
    EXPECT_EQ(entries[0].status, c.want) << "'" << c.status << "'";
    EXPECT_EQ(entries[0].last_error, c.last_error) << "'" << c.status << "'";
    EXPECT_EQ(report->failed, c.want == OutboxStatus::failed ? 1u : 0u);
    EXPECT_EQ(report->conflict, c.want == OutboxStatus::conflict ? 1u : 0u);
  }
}

TEST(SyncRoundTest, SyncedAndDuplicateWithoutServerFields) {
  std::vector<OutboxEntry> entries = {entry(1), entry(2)};
  entries[0].last_error = "transport error: earlier";
  entries[1].server_version = "v-kept";
  entries[1].last_error = "kept too";
  ScriptedTransport transport;
  transport.push_answer = std::vector<PushResult>{result(1, "synced"), result(2, "duplicate")};

  auto report = run_sync_round(50, entries, kInvoices, transport, std::nullopt);
  ASSERT_TRUE(report);
  EXPECT_EQ(entries[0].status, OutboxStatus::synced);
  EXPECT_EQ(entries[0].server_id, 0);
  EXPECT_EQ(entries[0].server_version, "");
  EXPECT_EQ(entries[0].processed_at, "");
  EXPECT_FALSE(entries[0].last_error);
  EXPECT_EQ(entries[1].status, OutboxStatus::duplicate);
  EXPECT_EQ(entries[1].server_id, 0);
  EXPECT_EQ(entries[1].server_version, "v-kept");
  EXPECT_EQ(entries[1].last_error, "kept too");
}

TEST(SyncRoundTest, FirstResultForAnOperationCountsAndStrangersAreIgnored) {
  std::vector<OutboxEntry> entries = {entry(1), entry(2)};
  ScriptedTransport transport;
  PushResult first = result(2, "conflict");
  first.conflict = "first";
  PushResult second = result(2, "synced");
  PushResult stranger = result(77, "synced");
  PushResult upper = result(1, "synced");
  upper.client_uuid = "00000000-0000-4000-8000-00000000000A";  // not entry 1's bytes
  transport.push_answer = std::vector<PushResult>{stranger, first, second, upper};

  auto report = run_sync_round(50, entries, kInvoices, transport, std::nullopt);
  ASSERT_TRUE(report);
  EXPECT_EQ(entries[1].status, OutboxStatus::conflict);
  EXPECT_EQ(entries[1].last_error, "این عملیات با داده\u200cهای سرور تعارض دارد. (first)");
  EXPECT_EQ(entries[0].status, OutboxStatus::failed);
  EXPECT_EQ(entries[0].last_error, std::string(kNoResultText));
  EXPECT_EQ(*report, (SyncReport{.cursor = std::nullopt, .pushed = 2, .conflict = 1, .failed = 1}));
}

TEST(SyncRoundTest, PullAndAckFailuresKeepThePushMarks) {
  for (const bool ack_fails : {false, true}) {
    std::vector<OutboxEntry> entries = {entry(1)};
    ScriptedTransport transport;
    transport.push_answer = std::vector<PushResult>{result(1, "synced")};
    transport.pull_answer = pull_reply("c-3", 1);
    const SyncError error = SyncError::transport(ack_fails ? "ack refused" : "pull refused");
    if (ack_fails) {
      transport.ack_answer = fail(error);
    } else {
      transport.pull_answer = fail(error);
    }
    auto report = run_sync_round(50, entries, kInvoices, transport, "c-2");
    ASSERT_FALSE(report);
    EXPECT_EQ(report.error(), error);
    EXPECT_EQ(entries[0].status, OutboxStatus::synced);
    EXPECT_EQ(transport.calls.size(), ack_fails ? 3u : 2u);
  }
}

TEST(SyncRoundTest, NoCursorMeansNoAcknowledge) {
  std::vector<OutboxEntry> entries;
  ScriptedTransport transport;
  transport.pull_answer = pull_reply(std::nullopt, 2);
  auto report = run_sync_round(50, entries, kInvoices, transport, "c-5");
  ASSERT_TRUE(report);
  EXPECT_EQ(transport.calls, std::vector<std::string>{"pull"});
  EXPECT_FALSE(report->cursor);
  EXPECT_EQ(report->pulled, 2u);
}

TEST(SyncBatchTest, SelectionAndItemsSkipPositionsOutsideTheList) {
  const std::vector<OutboxEntry> entries = {entry(1), entry(2, "expense.create"), entry(3)};
  const std::vector<std::size_t> order = {2, 9, 1, 0};
  EXPECT_EQ(select_push_batch(order, entries, kInvoices, 5), (std::vector<std::size_t>{2, 0}));
  EXPECT_EQ(select_push_batch(order, entries, kInvoices, 1), (std::vector<std::size_t>{2}));
  const std::vector<std::size_t> positions = {1, 7};
  const auto items = build_push_batch(positions, entries);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0], (PushItem{.client_uuid = uuid_n(2),
                                .device_id = "dev-7",
                                .kind = "expense.create",
                                .client_created_at = "2024-05-01T10:00:02Z",
                                .base_version = std::nullopt,
                                .payload = {{"n", 2}},
                                .business_id = 5,
                                .user_id = 9}));
}

// ---- Chains of changes to one record ----

// The server's side of versioned records behind the scripted transport: a pushed change to a
// record is checked against the record's version (the item's base version, else its payload's
// text; none is accepted as it is) and moves it on by one; a change seen before answers duplicate
// with its first answer. Versions are sent as "v<n>". Push number N (from 1) listed in `refuse`
// fails without being carried out, one in `lose_answer` is carried out and then fails, as an
// answer lost on its way does. An operation listed in `fail_once` is answered "failed", not
// carried out, the first time it comes.
struct VersionedRecords {
  std::map<std::string, int> versions;  // by record: "menu:<id>", "order:<uuid>"
  std::map<std::string, PushResult> accepted;
  std::set<std::string> fail_once;
  std::set<std::size_t> refuse;
  std::set<std::size_t> lose_answer;
  std::size_t pushes = 0;

  static std::string record_of(const PushItem& item) {
    if (item.kind == "order.create") return "order:" + item.client_uuid;
    if (item.payload.contains("local_uuid")) {
      return "order:" + item.payload["local_uuid"].get<std::string>();
    }
    if (item.payload.contains("item_id")) {
      return "menu:" + std::to_string(item.payload["item_id"].get<int>());
    }
    return "document:" + item.client_uuid;
  }

  PushResult apply(const PushItem& item) {
    if (const auto seen = accepted.find(item.client_uuid); seen != accepted.end()) {
      PushResult again = seen->second;
      again.status = PushStatus::duplicate;
      return again;
    }
    PushResult r;
    r.client_uuid = item.client_uuid;
    if (fail_once.erase(item.client_uuid) > 0) {
      r.status = PushStatus::refused;
      r.message = "busy";
      return r;
    }
    std::optional<std::string> base = item.base_version;
    if (!base && item.payload.contains("base_version") &&
        item.payload["base_version"].is_string()) {
      base = item.payload["base_version"].get<std::string>();
    }
    int& version = versions[record_of(item)];
    if (base && *base != "v" + std::to_string(version)) {
      r.status = PushStatus::conflict;
      r.conflict = "version_mismatch";
      return r;
    }
    ++version;
    r.status = PushStatus::synced;
    r.server_id = 700 + version;
    r.server_version = "v" + std::to_string(version);
    accepted[item.client_uuid] = r;
    return r;
  }

  ScriptedTransport::PushAnswer operator()(std::span<const PushItem> items) {
    ++pushes;
    if (refuse.contains(pushes)) return fail(SyncError::transport("connection refused"));
    std::vector<PushResult> results;
    for (const PushItem& item : items) results.push_back(apply(item));
    if (lose_answer.contains(pushes)) return fail(SyncError::transport("connection reset"));
    return results;
  }
};

const Lease kOffline =
    lease_allowing({"order.create", "order.update", "order.settle", "order.status", "menu.toggle",
                    "menu.price", "invoice.create"});

const std::string kOrderUuid = "00000000-0000-4000-8000-00000000a001";

// Entry n changes menu item `item` on `base`, carried by the entry and its payload, as the menu
// changes queue it.
OutboxEntry menu_change(int n, int item, const std::string& base,
                        std::string kind = "menu.toggle") {
  OutboxEntry e = entry(n, std::move(kind));
  e.base_version = base;
  e.payload = {{"base_version", base}, {"item_id", item}, {"n", n}};
  return e;
}

// Entry n edits the order on `base` (a text, or null before the order's first sync), carried by
// the payload only, as the order edits queue it.
OutboxEntry order_edit(int n, const nlohmann::json& base, std::string kind = "order.status",
                       const std::string& order = kOrderUuid) {
  OutboxEntry e = entry(n, std::move(kind));
  e.payload = {{"base_version", base}, {"local_uuid", order}, {"n", n}};
  return e;
}

OutboxEntry order_create(int n, const std::string& order = kOrderUuid) {
  OutboxEntry e = entry(n, "order.create");
  e.client_uuid = order;
  return e;
}

std::vector<std::vector<std::string>> pushed_uuids(const ScriptedTransport& transport) {
  std::vector<std::vector<std::string>> pushes;
  for (const auto& push : transport.pushes) {
    pushes.emplace_back();
    for (const PushItem& item : push) pushes.back().push_back(item.client_uuid);
  }
  return pushes;
}

std::optional<std::string> payload_base(const nlohmann::json& payload) {
  if (!payload.contains("base_version") || !payload["base_version"].is_string()) {
    return std::nullopt;
  }
  return payload["base_version"].get<std::string>();
}

TEST(SyncChainTest, EachChangeOfAChainIsPushedOnTheVersionTheOneBeforeWasGiven) {
  struct Case {
    const char* what;
    std::vector<OutboxEntry> entries;
    std::string record;
    bool entry_base;  // the base is carried by the entry too, not by the payload alone
  };
  const Case cases[] = {
      {"a menu item switched off, on and off",
       {menu_change(1, 201, "v4"), menu_change(2, 201, "v4"), menu_change(3, 201, "v4")},
       "menu:201",
       true},
      {"an order moved along and settled",
       {order_edit(1, "v4"), order_edit(2, "v4"), order_edit(3, "v4", "order.settle")},
       "order:" + kOrderUuid,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<OutboxEntry> entries = c.entries;
    VersionedRecords server;
    server.versions[c.record] = 4;
    ScriptedTransport transport;
    transport.answer_push = std::ref(server);
    transport.pull_answer = pull_reply("c-2", 0);

    auto report = run_sync_round(kPushBatchLimit, entries, kOffline, transport, "c-1");
    ASSERT_TRUE(report) << sync_error_text(report.error());
    EXPECT_EQ(*report, (SyncReport{.cursor = "c-2", .pushed = 3, .synced = 3}));
    EXPECT_EQ(transport.calls, (std::vector<std::string>{"push", "push", "push", "pull", "ack"}));
    ASSERT_EQ(transport.pushes.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      ASSERT_EQ(transport.pushes[i].size(), 1u) << i;
      const PushItem& pushed = transport.pushes[i][0];
      const std::string base = "v" + std::to_string(4 + i);  // the answer to the push before
      EXPECT_EQ(pushed.client_uuid, uuid_n(static_cast<int>(i) + 1));
      EXPECT_EQ(payload_base(pushed.payload), base) << i;
      EXPECT_EQ(pushed.base_version, c.entry_base ? std::optional(base) : std::nullopt) << i;
      // What was pushed is what the entry holds: the rebase was made in the list itself.
      EXPECT_EQ(pushed, push_item_from_entry(entries[i])) << i;
      EXPECT_EQ(entries[i].status, OutboxStatus::synced) << i;
      EXPECT_EQ(entries[i].server_version, "v" + std::to_string(5 + i)) << i;
      EXPECT_EQ(entries[i].attempts, 1u) << i;
      // The rest of the payload is as queued.
      EXPECT_EQ(entries[i].payload["n"], static_cast<int>(i) + 1);
    }
    EXPECT_EQ(server.versions[c.record], 7);
  }
}

TEST(SyncChainTest, OrderEditsQueuedBeforeTheFirstSyncStayWithoutABase) {
  std::vector<OutboxEntry> entries = {order_create(1), order_edit(2, nullptr),
                                      order_edit(3, nullptr, "order.update"),
                                      order_edit(4, nullptr, "order.settle")};
  const std::vector<OutboxEntry> queued = entries;
  VersionedRecords server;
  ScriptedTransport transport;
  transport.answer_push = std::ref(server);

  auto report = run_sync_round(kPushBatchLimit, entries, kOffline, transport, std::nullopt);
  ASSERT_TRUE(report) << sync_error_text(report.error());
  EXPECT_EQ(report->synced, 4u);
  // One change of the order per push, in the order queued.
  ASSERT_EQ(pushed_uuids(transport), (std::vector<std::vector<std::string>>{
                                         {kOrderUuid}, {uuid_n(2)}, {uuid_n(3)}, {uuid_n(4)}}));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const PushItem& pushed = transport.pushes[i][0];
    EXPECT_FALSE(pushed.base_version) << i;
    EXPECT_EQ(pushed.payload, queued[i].payload) << i;
    EXPECT_FALSE(entries[i].base_version) << i;
    EXPECT_EQ(entries[i].payload, queued[i].payload) << i;
    EXPECT_EQ(entries[i].status, OutboxStatus::synced) << i;
  }
  EXPECT_TRUE(entries[3].payload["base_version"].is_null());
  EXPECT_EQ(server.versions["order:" + kOrderUuid], 4);
}

TEST(SyncChainTest, AChangeWithABaseFollowsTheChangesWithoutOneQueuedBeforeIt) {
  // Two edits queued while the order's creation waited for the server (no base), then one queued
  // once it had been accepted at v1: the server takes the two as they are, and the third on the
  // version the second was given.
  std::vector<OutboxEntry> entries = {order_edit(1, nullptr), order_edit(2, nullptr),
                                      order_edit(3, "v1", "order.settle")};
  VersionedRecords server;
  server.versions["order:" + kOrderUuid] = 1;
  ScriptedTransport transport;
  transport.answer_push = std::ref(server);

  auto report = run_sync_round(kPushBatchLimit, entries, kOffline, transport, std::nullopt);
  ASSERT_TRUE(report) << sync_error_text(report.error());
  EXPECT_EQ(report->synced, 3u);
  EXPECT_EQ(report->conflict, 0u);
  ASSERT_EQ(transport.pushes.size(), 3u);
  EXPECT_TRUE(transport.pushes[0][0].payload["base_version"].is_null());
  EXPECT_TRUE(transport.pushes[1][0].payload["base_version"].is_null());
  EXPECT_EQ(transport.pushes[2][0].payload["base_version"], "v3");
  EXPECT_TRUE(entries[1].payload["base_version"].is_null()) << "pushed without a base, as queued";
  EXPECT_EQ(server.versions["order:" + kOrderUuid], 4);
}

TEST(SyncChainTest, AChangeOnAnotherVersionIsNotRebased) {
  // The second change was made on a version the register knew before (another device has moved
  // the item on since): it stays on it and remains a conflict; the third follows the first.
  {
    std::vector<OutboxEntry> entries = {menu_change(1, 201, "v4"), menu_change(2, 201, "v3"),
                                        menu_change(3, 201, "v4", "menu.price")};
    VersionedRecords server;
    server.versions["menu:201"] = 4;
    ScriptedTransport transport;
    transport.answer_push = std::ref(server);
    auto report = run_sync_round(kPushBatchLimit, entries, kOffline, transport, std::nullopt);
    ASSERT_TRUE(report) << sync_error_text(report.error());
    ASSERT_EQ(pushed_uuids(transport),
              (std::vector<std::vector<std::string>>{{uuid_n(1)}, {uuid_n(2)}, {uuid_n(3)}}));
    EXPECT_EQ(entries[0].status, OutboxStatus::synced);
    EXPECT_EQ(entries[1].status, OutboxStatus::conflict);
    EXPECT_EQ(entries[1].base_version, "v3");
    EXPECT_EQ(entries[1].payload["base_version"], "v3");
    EXPECT_EQ(transport.pushes[1][0].base_version, "v3");
    EXPECT_EQ(entries[2].status, OutboxStatus::synced);
    EXPECT_EQ(transport.pushes[2][0].base_version, "v5");
    EXPECT_EQ(server.versions["menu:201"], 6);
  }
  // The server moved the record on before the register's first change reached it: that change is
  // refused, so nothing is rebased and its followers are refused too.
  {
    std::vector<OutboxEntry> entries = {order_edit(1, "v1"), order_edit(2, "v1"),
                                        order_edit(3, "v1", "order.settle")};
    VersionedRecords server;
    server.versions["order:" + kOrderUuid] = 2;
    ScriptedTransport transport;
    transport.answer_push = std::ref(server);
    auto report = run_sync_round(kPushBatchLimit, entries, kOffline, transport, std::nullopt);
    ASSERT_TRUE(report) << sync_error_text(report.error());
    EXPECT_EQ(report->conflict, 3u);
    for (const OutboxEntry& e : entries) {
      EXPECT_EQ(e.status, OutboxStatus::conflict) << e.client_uuid;
      EXPECT_EQ(e.payload["base_version"], "v1") << e.client_uuid;
    }
    for (const auto& push : transport.pushes) {
      ASSERT_EQ(push.size(), 1u);
      EXPECT_EQ(push[0].payload["base_version"], "v1");
    }
    EXPECT_EQ(server.versions["order:" + kOrderUuid], 2);
  }
}

TEST(SyncChainTest, ChainsOfSeveralRecordsInterleaveOneChangePerRecordAPush) {
  std::vector<OutboxEntry> entries = {
      menu_change(1, 201, "v4"),
      menu_change(2, 202, "v7", "menu.price"),
      entry(3),  // an invoice: a record of its own
      menu_change(4, 201, "v4", "menu.price"),
      order_edit(5, "v1"),
      menu_change(6, 201, "v4"),
      menu_change(7, 202, "v7"),
      entry(8),
      order_edit(9, "v1", "order.settle"),
  };
  VersionedRecords server;
  server.versions = {{"menu:201", 4}, {"menu:202", 7}, {"order:" + kOrderUuid, 1}};
  ScriptedTransport transport;
  transport.answer_push = std::ref(server);

  auto report = run_sync_round(kPushBatchLimit, entries, kOffline, transport, std::nullopt);
  ASSERT_TRUE(report) << sync_error_text(report.error());
  EXPECT_EQ(*report, (SyncReport{.cursor = std::nullopt, .pushed = 9, .synced = 9}));
  ASSERT_EQ(pushed_uuids(transport), (std::vector<std::vector<std::string>>{
                                         {uuid_n(1), uuid_n(2), uuid_n(3), uuid_n(5), uuid_n(8)},
                                         {uuid_n(4), uuid_n(7), uuid_n(9)},
                                         {uuid_n(6)}}));
  // Each record's changes were based on the answers to its own changes, not the other's.
  EXPECT_EQ(transport.pushes[1][0].base_version, "v5");  // 201 after change 1
  EXPECT_EQ(transport.pushes[1][1].base_version, "v8");  // 202 after change 2
  EXPECT_EQ(transport.pushes[1][2].payload["base_version"], "v2");
  EXPECT_EQ(transport.pushes[2][0].base_version, "v6");
  EXPECT_EQ(server.versions, (std::map<std::string, int>{{"document:" + uuid_n(3), 1},
                                                         {"document:" + uuid_n(8), 1},
                                                         {"menu:201", 7},
                                                         {"menu:202", 9},
                                                         {"order:" + kOrderUuid, 3}}));
}

TEST(SyncChainTest, AFailedLaterPushKeepsTheEarlierMarksAndTheRebasedFollowers) {
  std::vector<OutboxEntry> entries = {menu_change(1, 201, "v4"), entry(2),
                                      menu_change(3, 201, "v4", "menu.price"),
                                      menu_change(4, 201, "v4")};
  VersionedRecords server;
  server.versions["menu:201"] = 4;
  server.lose_answer = {2};  // the second push is carried out, its answer lost
  ScriptedTransport transport;
  transport.answer_push = std::ref(server);

  auto report = run_sync_round(kPushBatchLimit, entries, kOffline, transport, "c-1");
  ASSERT_FALSE(report);
  EXPECT_EQ(report.error(), SyncError::transport("connection reset"));
  EXPECT_EQ(transport.calls, (std::vector<std::string>{"push", "push"}));  // no pull
  // The first push's marks stay.
  EXPECT_EQ(entries[0].status, OutboxStatus::synced);
  EXPECT_EQ(entries[0].server_version, "v5");
  EXPECT_EQ(entries[1].status, OutboxStatus::synced);
  // The failed push's change is back in the queue on the version it was pushed on.
  EXPECT_EQ(entries[2].status, OutboxStatus::pending);
  EXPECT_EQ(entries[2].attempts, 1u);
  EXPECT_EQ(entries[2].last_error, "transport error: connection reset");
  EXPECT_EQ(entries[2].base_version, "v5");
  EXPECT_EQ(entries[2].payload["base_version"], "v5");
  // The change not pushed yet was rebased all the same, untouched otherwise.
  EXPECT_EQ(entries[3].status, OutboxStatus::pending);
  EXPECT_EQ(entries[3].attempts, 0u);
  EXPECT_FALSE(entries[3].last_error);
  EXPECT_EQ(entries[3].base_version, "v5");
  EXPECT_EQ(entries[3].payload["base_version"], "v5");

  // The next round: the change whose answer was lost is answered duplicate with the version it
  // gave, and the last change follows on that version.
  ScriptedTransport next;
  next.answer_push = std::ref(server);
  auto again = run_sync_round(kPushBatchLimit, entries, kOffline, next, "c-1");
  ASSERT_TRUE(again) << sync_error_text(again.error());
  EXPECT_EQ(*again, (SyncReport{.cursor = std::nullopt, .pushed = 2, .synced = 1, .duplicate = 1}));
  ASSERT_EQ(pushed_uuids(next), (std::vector<std::vector<std::string>>{{uuid_n(3)}, {uuid_n(4)}}));
  EXPECT_EQ(entries[2].status, OutboxStatus::duplicate);
  EXPECT_EQ(entries[2].server_version, "v6");
  EXPECT_EQ(next.pushes[1][0].base_version, "v6");
  EXPECT_EQ(entries[3].status, OutboxStatus::synced);
  EXPECT_EQ(server.versions["menu:201"], 7);
}

TEST(SyncChainTest, AChangeWaitsBehindAnEarlierChangeOfItsRecordUntilTheServerTakesIt) {
  // An order edited, then settled, with an invoice between; the server answers the edit "failed"
  // once. The settle made on the edited order must not reach the server before the edit.
  std::vector<OutboxEntry> entries = {order_edit(1, "v4", "order.update"), entry(2),
                                      order_edit(3, "v4", "order.settle")};
  VersionedRecords server;
  server.versions["order:" + kOrderUuid] = 4;
  server.fail_once = {uuid_n(1)};
  ScriptedTransport transport;
  transport.answer_push = std::ref(server);

  auto report = run_sync_round(kPushBatchLimit, entries, kOffline, transport, std::nullopt);
  ASSERT_TRUE(report) << sync_error_text(report.error());
  EXPECT_EQ(*report, (SyncReport{.cursor = std::nullopt, .pushed = 2, .synced = 1, .failed = 1}));
  ASSERT_EQ(pushed_uuids(transport),
            (std::vector<std::vector<std::string>>{{uuid_n(1), uuid_n(2)}}));
  EXPECT_EQ(entries[0].status, OutboxStatus::failed);
  EXPECT_EQ(entries[2].status, OutboxStatus::pending);
  EXPECT_EQ(entries[2].attempts, 0u);

  // The next round sends the failed edit again, once, and the settle after it on its version.
  ScriptedTransport next;
  next.answer_push = std::ref(server);
  auto again = run_sync_round(kPushBatchLimit, entries, kOffline, next, std::nullopt);
  ASSERT_TRUE(again) << sync_error_text(again.error());
  EXPECT_EQ(*again, (SyncReport{.cursor = std::nullopt, .pushed = 2, .synced = 2}));
  ASSERT_EQ(pushed_uuids(next), (std::vector<std::vector<std::string>>{{uuid_n(1)}, {uuid_n(3)}}));
  EXPECT_EQ(payload_base(next.pushes[1][0].payload), "v5");
  EXPECT_EQ(entries[0].attempts, 2u);
  EXPECT_EQ(entries[2].status, OutboxStatus::synced);
  EXPECT_EQ(server.versions["order:" + kOrderUuid], 6);

  // An operation refused again within a round is not sent twice in it, and what follows it waits.
  std::vector<OutboxEntry> stuck = {menu_change(1, 201, "v1"), menu_change(2, 201, "v1")};
  VersionedRecords busy;
  busy.versions["menu:201"] = 1;
  stuck[0].status = OutboxStatus::failed;
  busy.fail_once = {uuid_n(1)};
  ScriptedTransport third;
  third.answer_push = std::ref(busy);
  auto refused = run_sync_round(kPushBatchLimit, stuck, kOffline, third, std::nullopt);
  ASSERT_TRUE(refused) << sync_error_text(refused.error());
  EXPECT_EQ(pushed_uuids(third), (std::vector<std::vector<std::string>>{{uuid_n(1)}}));
  EXPECT_EQ(stuck[0].status, OutboxStatus::failed);
  EXPECT_EQ(stuck[1].status, OutboxStatus::pending);
}

// The changes behind an order whose creation the server refused end as conflicts of their own
// and are never sent: the server holds no such order, so each round would send them again for
// good. Another order's chain goes on.
TEST(SyncChainTest, TheChangesBehindARefusedCreationEndInsteadOfGoingAgainEveryRound) {
  const std::string other = "00000000-0000-4000-8000-00000000b002";
  std::vector<OutboxEntry> entries = {order_create(1), order_edit(2, nullptr, "order.update"),
                                      order_edit(3, nullptr, "order.settle"),
                                      order_create(4, other),
                                      order_edit(5, nullptr, "order.settle", other)};
  ScriptedTransport transport;
  transport.answer_push = [&](std::span<const PushItem> items) {
    std::vector<PushResult> results;
    for (const PushItem& item : items) {
      PushResult r;
      r.client_uuid = item.client_uuid;
      r.status = item.client_uuid == kOrderUuid ? PushStatus::conflict : PushStatus::synced;
      results.push_back(r);
    }
    return Expected<std::vector<PushResult>, SyncError>(results);
  };
  for (int round = 0; round < 2; ++round) {
    auto report = run_sync_round(kPushBatchLimit, entries, kOffline, transport, std::nullopt);
    ASSERT_TRUE(report) << sync_error_text(report.error());
  }
  for (const auto& push : transport.pushes) {
    for (const PushItem& item : push) {
      EXPECT_NE(item.client_uuid, uuid_n(2));
      EXPECT_NE(item.client_uuid, uuid_n(3));
    }
  }
  EXPECT_EQ(entries[0].status, OutboxStatus::conflict);
  for (const std::size_t i : {1U, 2U}) {
    EXPECT_EQ(entries[i].status, OutboxStatus::conflict) << i;
    EXPECT_EQ(entries[i].attempts, 0u) << i;
    EXPECT_EQ(entries[i].last_error, std::string(kCreationRefusedChainText)) << i;
  }
  EXPECT_EQ(entries[3].status, OutboxStatus::synced);
  EXPECT_EQ(entries[4].status, OutboxStatus::synced);
}

TEST(SyncChainTest, TheLimitHoldsForTheWholeRound) {
  // Created in this order: 201 a1, 202 b1, invoice, 201 a2, 202 b2, invoice, 201 a3, 202 b3.
  std::vector<OutboxEntry> entries = {
      menu_change(1, 201, "v1"), menu_change(2, 202, "v1"), entry(3),
      menu_change(4, 201, "v1"), menu_change(5, 202, "v1"), entry(6),
      menu_change(7, 201, "v1"), menu_change(8, 202, "v1"),
  };
  VersionedRecords server;
  server.versions = {{"menu:201", 1}, {"menu:202", 1}};
  ScriptedTransport transport;
  transport.answer_push = std::ref(server);

  auto report = run_sync_round(5, entries, kOffline, transport, std::nullopt);
  ASSERT_TRUE(report) << sync_error_text(report.error());
  EXPECT_EQ(report->pushed, 5u);
  EXPECT_EQ(report->synced, 5u);
  ASSERT_EQ(pushed_uuids(transport),
            (std::vector<std::vector<std::string>>{{uuid_n(1), uuid_n(2), uuid_n(3), uuid_n(6)},
                                                   {uuid_n(4)}}));
  // What the limit left waits on the versions its record's last accepted change was given.
  for (const int n : {5, 7, 8}) {
    const OutboxEntry& e = entries[static_cast<std::size_t>(n - 1)];
    EXPECT_EQ(e.status, OutboxStatus::pending) << n;
    EXPECT_EQ(e.attempts, 0u) << n;
    EXPECT_EQ(e.base_version, n == 7 ? "v3" : "v2") << n;
    EXPECT_EQ(payload_base(e.payload), e.base_version) << n;
  }

  // The next round takes up the chains where they stopped.
  ScriptedTransport next;
  next.answer_push = std::ref(server);
  auto again = run_sync_round(5, entries, kOffline, next, std::nullopt);
  ASSERT_TRUE(again) << sync_error_text(again.error());
  EXPECT_EQ(again->synced, 3u);
  ASSERT_EQ(pushed_uuids(next),
            (std::vector<std::vector<std::string>>{{uuid_n(5), uuid_n(7)}, {uuid_n(8)}}));
  for (const OutboxEntry& e : entries) EXPECT_EQ(e.status, OutboxStatus::synced) << e.client_uuid;
  EXPECT_EQ(server.versions["menu:201"], 4);
  EXPECT_EQ(server.versions["menu:202"], 4);
}

TEST(SyncBatchTest, OneChangePerRecordAndSkippedChangesDoNotCount) {
  const std::vector<OutboxEntry> entries = {
      menu_change(1, 201, "v1"),
      menu_change(2, 201, "v1"),
      order_create(3),
      order_edit(4, nullptr),
      menu_change(5, 202, "v1"),
      entry(6),
      entry(7),
  };
  const std::vector<std::size_t> order = {0, 1, 2, 3, 4, 5, 6};
  EXPECT_EQ(select_push_batch(order, entries, kOffline, 50),
            (std::vector<std::size_t>{0, 2, 4, 5, 6}));
  EXPECT_EQ(select_push_batch(order, entries, kOffline, 3), (std::vector<std::size_t>{0, 2, 4}));
  // The walk's order decides which change of a record goes.
  const std::vector<std::size_t> reversed = {3, 1, 0, 2};
  EXPECT_EQ(select_push_batch(reversed, entries, kOffline, 50), (std::vector<std::size_t>{3, 1}));

  // A change the permit does not allow, or a failed one not being retried, holds back the later
  // changes of its record, and only those.
  std::vector<OutboxEntry> held = entries;
  held[0].status = OutboxStatus::failed;
  EXPECT_EQ(select_push_batch(order, held, kOffline, 50), (std::vector<std::size_t>{2, 4, 5, 6}));
  EXPECT_EQ(select_push_batch(order, held, kOffline, 50, std::vector<std::string>{uuid_n(1)}),
            (std::vector<std::size_t>{0, 2, 4, 5, 6}));
  const Lease no_creation = lease_allowing({"order.status", "menu.toggle", "invoice.create"});
  EXPECT_EQ(select_push_batch(order, entries, no_creation, 50),
            (std::vector<std::size_t>{0, 4, 5, 6}));
}

}  // namespace
}  // namespace zelkor

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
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
  explicit ScriptedTransport(const std::vector<OutboxEntry>* watched = nullptr)
      : watched_(watched) {}

  Expected<std::vector<PushResult>, SyncError> push_answer = std::vector<PushResult>{};
  Expected<PullResponse, SyncError> pull_answer = PullResponse{};
  Expected<void, SyncError> ack_answer = {};

  std::vector<std::string> calls;
  std::vector<PushItem> pushed;
  std::vector<OutboxEntry> seen_at_push;
  std::optional<std::string> pulled_with;
  std::string acked;

  Expected<std::vector<PushResult>, SyncError> push(std::span<const PushItem> items) override {
    calls.push_back("push");
    pushed.assign(items.begin(), items.end());
    if (watched_ != nullptr) seen_at_push = *watched_;
    return push_answer;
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
  EXPECT_EQ(entries[2].last_error, "conflict");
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
  settled[0].status = OutboxStatus::failed;
  settled[1].status = OutboxStatus::conflict;
  settled[2].status = OutboxStatus::synced;
  settled[3].status = OutboxStatus::sending;
  const Case cases[] = {
      {"empty allowlist", 50, lease_allowing({}), {entry(1), entry(2)}},
      {"limit of zero", 0, kInvoices, {entry(1), entry(2)}},
      {"no entries", 50, kInvoices, {}},
      {"only entries that are not pending", 50, kInvoices, settled},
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
  const std::string refused(kRefusedWithoutMessageText);
  const Case cases[] = {
      {"SYNCED", std::nullopt, std::nullopt, OutboxStatus::failed, refused},
      {"Duplicate", "no such state", std::nullopt, OutboxStatus::failed, "no such state"},
      {" conflict", std::nullopt, "stock", OutboxStatus::failed, refused},
      {"", "", std::nullopt, OutboxStatus::failed, ""},
      {"rejected", "بسته شده", std::nullopt, OutboxStatus::failed, "بسته شده"},
      {"conflict", "msg", "price changed", OutboxStatus::conflict, "price changed"},
      {"conflict", "msg", std::nullopt, OutboxStatus::conflict, "msg"},
      {"conflict", std::nullopt, std::nullopt, OutboxStatus::conflict, "conflict"},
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
  EXPECT_EQ(entries[1].last_error, "first");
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

}  // namespace
}  // namespace zelkor

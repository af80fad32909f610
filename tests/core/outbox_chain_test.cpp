/*
 * Checks three outbox chain helpers. outbox_record_key maps an entry to the shared record it
 * changes, either "order:<uuid>" or "menu:<item_id>", or to none. outbox_base_version reads the
 * version the change was based on, from the entry field or the payload. rebase_record_followers,
 * given the accepted entry with its old and new server versions, moves that record's waiting
 * followers onto the new version. The chain tests build queues in which one entry has been
 * accepted and check which followers move and which stay exactly as they were.
 */
#include "core/outbox_chain.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zelkor {
namespace {

using nlohmann::json;

// For order.create this is the client_uuid. Later order kinds name it as payload local_uuid, and
// both yield the same key.
constexpr const char* kOrder = "00000000-0000-4000-8000-000000000001";

// Only base_version goes into the entry field. A base inside the payload must be written into the
// payload by the caller.
OutboxEntry entry(std::string kind, json payload,
                  std::optional<std::string> base_version = std::nullopt,
                  std::string client_uuid = "00000000-0000-4000-8000-0000000000aa") {
  OutboxEntry e;
  e.client_uuid = std::move(client_uuid);
  e.business_id = 5;
  e.kind = std::move(kind);
  e.payload = std::move(payload);
  e.base_version = std::move(base_version);
  return e;
}

TEST(OutboxChainTest, RecordKeyAndBaseVersionOfEachKindOfEntry) {
  struct Case {
    const char* what;
    OutboxEntry entry;
    std::optional<std::string> record;
    std::optional<std::string> base;
  };
  const std::string order_key = std::string("order:") + kOrder;
  // The rows show the lookup rules. An order creation is keyed by its client_uuid, and other order
  // kinds by a text local_uuid. Menu kinds are keyed by an integer item_id, negatives included. A
  // text or fractional item_id, or a payload that is not an object, gives no key. The entry's base
  // wins over the payload's, and a payload base counts only when it is a text, read untrimmed.
  // Kinds match exactly, and invoices and expenses still report a base although they change no
  // shared record.
  const Case cases[] = {
      {"an order's creation is the order itself",
       entry("order.create", {{"status", "pending"}, {"total", 10}}, std::nullopt, kOrder),
       order_key, std::nullopt},
      {"an update names its order",
       entry("order.update",
             {{"base_version", "4"}, {"items", json::array()}, {"local_uuid", kOrder}}),
       order_key, "4"},
      {"a settlement queued before the first sync has no base",
       entry("order.settle",
             {{"base_version", nullptr}, {"local_uuid", kOrder}, {"payment_method", "card"}}),
       order_key, std::nullopt},
      {"a status change",
       entry("order.status", {{"base_version", "v2"}, {"local_uuid", kOrder}, {"status", "ready"}}),
       order_key, "v2"},
      {"the base is read untrimmed",
       entry("order.status", {{"base_version", " 3 "}, {"local_uuid", kOrder}}), order_key, " 3 "},
      {"a toggle takes the entry's base",
       entry("menu.toggle", {{"base_version", "1"}, {"is_active", false}, {"item_id", 201}}, "1"),
       "menu:201", "1"},
      {"the entry's base wins over the payload's",
       entry("menu.price", {{"base_version", "v8"}, {"item_id", 201}, {"price", 5}}, "v9"),
       "menu:201", "v9"},
      {"a price change without an entry base falls back on the payload",
       entry("menu.price", {{"base_version", "z"}, {"item_id", -3}, {"price", 5}}), "menu:-3", "z"},
      {"an invoice changes no shared record",
       entry("invoice.create", {{"local_uuid", kOrder}, {"base_version", "2"}}), std::nullopt, "2"},
      {"an expense changes no shared record", entry("expense.create", {{"amount", 5}}, "7"),
       std::nullopt, "7"},
      {"an unknown kind", entry("Order.Status", {{"local_uuid", kOrder}}), std::nullopt,
       std::nullopt},
      {"an edit without local_uuid", entry("order.status", {{"base_version", "2"}}), std::nullopt,
       "2"},
      {"an edit whose local_uuid is no text", entry("order.update", {{"local_uuid", 1001}}),
       std::nullopt, std::nullopt},
      {"a menu change whose item_id is a text",
       entry("menu.toggle", {{"item_id", "201"}, {"is_active", true}}), std::nullopt, std::nullopt},
      {"a menu change whose item_id is no whole number",
       entry("menu.price", {{"item_id", 201.5}, {"price", 1}}), std::nullopt, std::nullopt},
      {"a menu change without item_id", entry("menu.price", {{"price", 1}}, "4"), std::nullopt,
       "4"},
      {"a base version that is a number is none",
       entry("order.status", {{"base_version", 4}, {"local_uuid", kOrder}}), order_key,
       std::nullopt},
      {"a payload that is a list", entry("order.status", json::array({kOrder})), std::nullopt,
       std::nullopt},
      {"a payload that is a text", entry("menu.toggle", json("item_id"), "2"), std::nullopt, "2"},
      {"a null payload", entry("order.settle", json(nullptr)), std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outbox_record_key(c.entry), c.record) << c.what;
    EXPECT_EQ(outbox_base_version(c.entry), c.base) << c.what;
  }
}

TEST(OutboxChainTest, FollowersOfTheSameRecordAndBaseAreRebased) {
  const json toggle = {{"base_version", "4"}, {"is_active", false}, {"item_id", 201}};
  // Roles in this queue: 0 is the accepted entry, and 1 and 5 are waiting followers on base "4". 2
  // has an older base, 3 a different item and 4 a conflict status. 6 is another record whose base
  // is only in its payload.
  std::vector<OutboxEntry> entries = {
      entry("menu.toggle", toggle, "4", "u-accepted"),
      entry("menu.price", {{"base_version", "4"}, {"item_id", 201}, {"price", 9}}, "4", "u-next"),
      entry("menu.price", {{"base_version", "3"}, {"item_id", 201}, {"price", 8}}, "3", "u-older"),
      entry("menu.price", {{"base_version", "4"}, {"item_id", 202}, {"price", 7}}, "4", "u-other"),
      entry("menu.toggle", toggle, "4", "u-conflict"),
      entry("menu.toggle", {{"is_active", true}, {"item_id", 201}}, "4", "u-no-payload-base"),
      entry("order.status", {{"base_version", "4"}, {"local_uuid", kOrder}}, std::nullopt,
            "u-order"),
  };
  entries[0].status = OutboxStatus::synced;
  entries[4].status = OutboxStatus::conflict;
  const std::vector<OutboxEntry> before = entries;

  // Without a server version nothing moves.
  rebase_record_followers(entries, entries[0], std::nullopt, std::nullopt);
  rebase_record_followers(entries, entries[0], "4", std::nullopt);
  rebase_record_followers(entries, entries[0], "4", "");
  EXPECT_EQ(entries, before);

  // Old base "4", new "5": only entries 1 and 5 match record menu:201, base "4" and a waiting
  // status.
  rebase_record_followers(entries, entries[0], "4", "5");
  // The pending follower on the same base: entry and payload alike.
  EXPECT_EQ(entries[1].base_version, "5");
  EXPECT_EQ(entries[1].payload["base_version"], "5");
  // A payload without a base keeps none; its entry base moves.
  EXPECT_EQ(entries[5].base_version, "5");
  EXPECT_FALSE(entries[5].payload.contains("base_version"));
  // Another base, another record, an entry that is not pending, the accepted one itself: as
  // they were.
  for (const std::size_t i : {0u, 2u, 3u, 4u, 6u}) EXPECT_EQ(entries[i], before[i]) << i;

  // An order's follower carries its base in the payload only.
  std::vector<OutboxEntry> order = {
      entry("order.create", {{"status", "pending"}}, std::nullopt, kOrder),
      entry("order.status", {{"base_version", "1"}, {"local_uuid", kOrder}}, std::nullopt, "u-1"),
      entry("order.settle", {{"base_version", nullptr}, {"local_uuid", kOrder}}, std::nullopt,
            "u-2"),
  };
  // Old "1" to new "2": the follower on "1" moves in its payload only, and its entry base stays
  // none.
  rebase_record_followers(order, order[0], "1", "2");
  EXPECT_FALSE(order[1].base_version);
  EXPECT_EQ(order[1].payload["base_version"], "2");
  EXPECT_TRUE(order[2].payload["base_version"].is_null()) << "a change without a base stays so";
}

TEST(OutboxChainTest, AfterAChangeWithoutABaseEveryBasedFollowerFollowsIt) {
  // An edit queued while the order's creation waited for the server carries no base; the next
  // one, queued once the creation was accepted at "1", carries "1".
  std::vector<OutboxEntry> entries = {
      entry("order.status", {{"base_version", nullptr}, {"local_uuid", kOrder}}, std::nullopt,
            "u-blind"),
      entry("order.status", {{"base_version", nullptr}, {"local_uuid", kOrder}}, std::nullopt,
            "u-blind-too"),
      entry("order.update", {{"base_version", "1"}, {"local_uuid", kOrder}}, std::nullopt,
            "u-on-1"),
      entry("order.settle", {{"base_version", "7"}, {"local_uuid", kOrder}}, std::nullopt,
            "u-on-7"),
      entry("order.update", {{"base_version", "1"}, {"local_uuid", "other-order"}}, std::nullopt,
            "u-other"),
  };
  entries[0].status = OutboxStatus::synced;
  const std::vector<OutboxEntry> before = entries;

  // With no old version, every waiting follower of the record that has a base moves, whatever that
  // base is. So both "1" and "7" become "2", while the blind follower and the other order stay
  // put.
  rebase_record_followers(entries, entries[0], std::nullopt, "2");
  EXPECT_EQ(entries[2].payload["base_version"], "2");
  EXPECT_EQ(entries[3].payload["base_version"], "2");
  for (const std::size_t i : {0u, 1u, 4u}) EXPECT_EQ(entries[i], before[i]) << i;
  EXPECT_TRUE(entries[1].payload["base_version"].is_null());

  // Nothing without a server version, or one that is empty.
  std::vector<OutboxEntry> again = before;
  rebase_record_followers(again, again[0], std::nullopt, std::nullopt);
  rebase_record_followers(again, again[0], std::nullopt, "");
  EXPECT_EQ(again, before);
}

}  // namespace
}  // namespace zelkor

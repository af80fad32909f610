// Pulled orders applied to a real store: which local orders take the server's state, what
// server_orders records, and what is left alone.
#include "service/pulled_orders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sync_fixture.h"

namespace zelkor::sync_test {
namespace {

class PulledOrdersTest : public SyncTest {
 protected:
  // A local document whose creating operation the server has already taken.
  void add_synced_document(int n, const std::string& kind, const json& payload,
                           std::optional<std::int64_t> server_id = std::nullopt) {
    add_document(test_uuid(n), kind, payload);
    exec("UPDATE outbox SET status = 'synced' WHERE client_uuid = '" + test_uuid(n) + "'");
    if (server_id) {
      exec("UPDATE local_documents SET server_id = " + std::to_string(*server_id) +
           " WHERE client_uuid = '" + test_uuid(n) + "'");
    }
  }

  void apply(const std::vector<json>& orders) {
    auto applied = apply_pulled_orders(*store_, kBusiness, orders);
    ASSERT_TRUE(applied) << app_error_text(applied.error());
    auto recorded = upsert_server_orders(*store_, kBusiness, orders);
    ASSERT_TRUE(recorded) << app_error_text(recorded.error());
  }

  std::string server_order(int n) {
    return text(
        "SELECT status || '|' || server_id || '|' || total || '|' || settled || '|' || "
        "version FROM server_orders WHERE client_uuid = '" +
        test_uuid(n) + "'");
  }
};

TEST_F(PulledOrdersTest, ServerStateReachesLocalOrdersWithNothingUnsent) {
  const json order_payload = {{"items", json::array()}, {"settled", false}, {"status", "pending"}};
  add_synced_document(1, "order", order_payload);
  add_document(test_uuid(2), "order", order_payload);  // its creation is still unsent
  add_synced_document(3, "order", order_payload, 555);
  add_synced_document(4, "invoice", json{{"total", 4}});
  add_synced_document(6, "order", order_payload);
  exec("UPDATE local_documents SET payload = 'not json at all' WHERE client_uuid = '" +
       test_uuid(6) + "'");
  add_synced_document(7, "order", json::array({1, 2}));
  add_synced_document(8, "order", order_payload, 808);

  const std::vector<json> orders = {
      {{"client_uuid", test_uuid(1)},
       {"status", "ready"},
       {"settled", true},
       {"id", 11},
       {"total", 1500},
       {"version", "3"}},
      {{"client_uuid", test_uuid(2)}, {"status", "completed"}, {"id", 12}},
      {{"client_uuid", test_uuid(3)}, {"settled", true}, {"id", 13}},  // no status
      {{"client_uuid", test_uuid(4)}, {"status", "completed"}, {"id", 14}},
      {{"client_uuid", test_uuid(5)}, {"status", "preparing"}, {"id", 15}},  // no local document
      {{"client_uuid", test_uuid(6)}, {"status", "ready"}, {"settled", "yes"}},
      {{"client_uuid", test_uuid(7)}, {"status", "ready"}, {"id", 17}},
      {{"client_uuid", test_uuid(8)},
       {"status", "ready"},
       {"id", json(std::uint64_t{9223372036854775808u})}},
      {{"status", "ready"}, {"id", 19}},                          // no client_uuid
      {{"client_uuid", " \t"}, {"status", "ready"}, {"id", 20}},  // blank
      "not an object",
  };
  apply(orders);

  // 1: status, settled and id taken; the rest of the payload kept.
  auto one = document(test_uuid(1));
  EXPECT_EQ(json::parse(one->payload),
            (json{{"items", json::array()}, {"settled", true}, {"status", "ready"}}));
  EXPECT_EQ(one->server_id, 11);
  EXPECT_EQ(server_order(1), "ready|11|1500|1|3");

  // 2: unsent work on the order: neither table changes.
  EXPECT_EQ(json::parse(document(test_uuid(2))->payload), order_payload);
  EXPECT_EQ(count("SELECT COUNT(*) FROM server_orders WHERE client_uuid = '" + test_uuid(2) + "'"),
            0);

  // 3: no status: the document is left alone, the record says "pending".
  auto three = document(test_uuid(3));
  EXPECT_EQ(json::parse(three->payload), order_payload);
  EXPECT_EQ(three->server_id, 555);
  EXPECT_EQ(server_order(3), "pending|13|0|1|");

  // 4: an invoice is no order: only recorded. 5: no local document: only recorded.
  EXPECT_EQ(json::parse(document(test_uuid(4))->payload), (json{{"total", 4}}));
  EXPECT_EQ(server_order(4), "completed|14|0|0|");
  EXPECT_EQ(server_order(5), "preparing|15|0|0|");

  // 6: a payload that is not JSON becomes the two members; a mistyped settled is false.
  auto six = document(test_uuid(6));
  EXPECT_EQ(six->payload, R"({"settled":false,"status":"ready"})");
  EXPECT_FALSE(six->server_id);

  // 7: a payload that is JSON but no object is kept, written compactly, with the new id.
  auto seven = document(test_uuid(7));
  EXPECT_EQ(seven->payload, "[1,2]");
  EXPECT_EQ(seven->server_id, 17);

  // 8: an id beyond the signed range keeps the document's id and records 0.
  EXPECT_EQ(document(test_uuid(8))->server_id, 808);
  EXPECT_EQ(server_order(8), "ready|0|0|0|");

  // No client uuid, a blank one, or no object: nothing recorded.
  EXPECT_EQ(count("SELECT COUNT(*) FROM server_orders"), 7);  // 1, 3, 4, 5, 6, 7 and 8
}

TEST_F(PulledOrdersTest, ALaterPullUpdatesTheRecordedOrder) {
  apply({{{"client_uuid", test_uuid(1)}, {"status", "pending"}, {"id", 1}, {"version", "1"}}});
  apply({{{"client_uuid", test_uuid(1)},
          {"status", "ready"},
          {"id", 1},
          {"version", "2"},
          {"settled", true},
          {"total", 9}}});
  EXPECT_EQ(server_order(1), "ready|1|9|1|2");
  EXPECT_EQ(count("SELECT COUNT(*) FROM server_orders"), 1);
}

}  // namespace
}  // namespace zelkor::sync_test

// The test server's one set of orders: a register's order is the panel's, a change the panel
// makes is the order's next version for the registers, and a register's change shows in the
// panel.
#include "shared_orders.h"

#include <gtest/gtest.h>

namespace zelkor::test_support {
namespace {

using nlohmann::json;

const json* panel_record(const PanelModel& panel, const std::string& uuid) {
  for (const json& order : panel.state()["orders"]) {
    if (order.value("client_uuid", "") == uuid) return &order;
  }
  return nullptr;
}

TEST(SharedOrders, ARegistersOrderIsThePanelsAndEachSideSeesTheOthersChange) {
  ServerDomain domain;
  PanelModel panel;
  SharedOrders shared;
  const PanelCaller caller{42, 8, "Sara", "2026-01-01T08:00:00Z"};
  const json tea = {{"category", "نوشیدنی"}, {"discount", 0},  {"menu_item_id", 101},
                    {"name", "چای"},         {"price", 45000}, {"qty", 1.0}};
  const json created = domain.apply({{"client_uuid", "o-1"},
                                     {"type", "order.create"},
                                     {"payload",
                                      {{"items", {tea}},
                                       {"settled", false},
                                       {"status", "pending"},
                                       {"table", "4"},
                                       {"total", 45000}}}});
  ASSERT_EQ(created["status"], "synced");

  // The panel lists the register's order under the server's id, at its total.
  shared.to_panel(domain, panel);
  const auto open = panel.answer("/orders", json::object(), caller);
  ASSERT_TRUE(open && !open->refusal());
  const json* listed = panel_record(panel, "o-1");
  ASSERT_NE(listed, nullptr);
  EXPECT_EQ((*listed)["id"], 1001);
  EXPECT_EQ((*listed)["total"], 45000);
  EXPECT_EQ((*listed)["table"], "4");
  EXPECT_EQ((*listed)["items"].size(), 1u);
  // Nothing changed: no new version.
  shared.to_domain(domain, panel);
  EXPECT_EQ(domain.orders().at(0).version, 1);

  // The panel's change of its lines is the order's next version, and a pull brings it.
  const auto changed = panel.answer(
      "/orders/1001/items",
      {{"items",
        R"([{"name":"چای","price":45000,"qty":1},{"name":"کیک","price":120000,"qty":2}])"}},
      caller);
  ASSERT_TRUE(changed && !changed->refusal()) << (changed ? changed->message : "");
  shared.to_domain(domain, panel);
  const ServerOrder moved = domain.orders().at(0);
  EXPECT_EQ(moved.version, 2);
  EXPECT_EQ(moved.total, 45000 + 2 * 120000);
  const auto pulled = domain.pull("1", 50);
  ASSERT_TRUE(pulled);
  ASSERT_EQ((*pulled)["orders"].size(), 1u);
  EXPECT_EQ((*pulled)["orders"][0]["version"], "2");
  EXPECT_EQ((*pulled)["orders"][0]["items"].size(), 2u);

  // A register's edit on the version it knew is refused; one on the panel's version is taken
  // and shows in the panel.
  const json stale = domain.apply({{"client_uuid", "e-1"},
                                   {"type", "order.update"},
                                   {"base_version", "1"},
                                   {"payload", {{"local_uuid", "o-1"}, {"items", {tea}}}}});
  EXPECT_EQ(stale["status"], "conflict");
  const json taken =
      domain.apply({{"client_uuid", "e-2"},
                    {"type", "order.settle"},
                    {"base_version", "2"},
                    {"payload", {{"local_uuid", "o-1"}, {"payment_method", "card"}}}});
  EXPECT_EQ(taken["status"], "synced");
  shared.to_panel(domain, panel);
  listed = panel_record(panel, "o-1");
  EXPECT_EQ((*listed)["settled"], true);
  EXPECT_EQ((*listed)["total"], 45000 + 2 * 120000);
  EXPECT_EQ((*listed)["items"].size(), 2u);
  shared.to_domain(domain, panel);
  EXPECT_EQ(domain.orders().at(0).version, 3);
}

}  // namespace
}  // namespace zelkor::test_support

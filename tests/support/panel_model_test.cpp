// The panel model's main actions over real sockets change the records as the panel's server
// would (orders and their totals, the menu with pictures, expenses, the drawer, attendance,
// notifications, accounting stock and payroll), refuse what that server refuses, and the control
// routes read, patch and extend the records and switch the variant.
#include "test_server_fixture.h"

namespace zelkor::test_support::fixture {
namespace {

using namespace std::string_literals;

// Fixture for the panel model's tests, built on PanelServerTest's server_ and token_; it adds a
// raw multipart sender, a reader for one stored order and an id collector, so each test can
// compare both what an action answers and what the records hold afterwards.
class PanelModelTest : public PanelServerTest {
 protected:
  // A multipart form to a relayed path: text parts, then the file part "image" when given.
  json form(const std::string& path, const std::vector<std::pair<std::string, std::string>>& parts,
            std::optional<std::string> png = std::nullopt) {
    // The boundary is fixed, so no part value may contain "--zelkor-boundary"; such a value would
    // end its part early and split the form.
    const std::string boundary = "zelkor-boundary";
    std::string body;
    // Each text part is one form-data section: its name, a blank line, the value and CRLF, in the
    // vector's order, so every member reaches the model as text.
    for (const auto& [name, value] : parts) {
      body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name +
              "\"\r\n\r\n" + value + "\r\n";
    }
    // The picture always goes last, under the part name "image" with filename a.png and type
    // image/png, and its bytes are appended unencoded.
    if (png) {
      body += "--" + boundary +
              "\r\nContent-Disposition: form-data; name=\"image\"; filename=\"a.png\"\r\n"
              "Content-Type: image/png\r\n\r\n" +
              *png + "\r\n";
    }
    // The closing delimiter with its trailing "--" ends the form; without it the body would have
    // no last boundary.
    body += "--" + boundary + "--\r\n";
    // The path is appended to the relayed prefix and must begin with "/"; Content-Length counts
    // the body's bytes, so a picture with non-text bytes is sized correctly.
    const std::string request =
        "POST /api/v1/pos/panel/cafe" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
        "Authorization: Bearer " + token_ +
        "\r\nContent-Type: multipart/form-data; boundary=" + boundary +
        "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    // EXPECT_TRUE records a missing answer without stopping the test, and a null json is returned
    // then, so the caller's comparisons fail instead of reading an empty optional.
    auto answer = raw_http_exchange(server_->port(), request);
    EXPECT_TRUE(answer);
    return answer ? data_of(*answer) : json();
  }
  // Reads a fresh copy of the whole state on each call, so it reflects the latest action, and
  // scans "orders" for the id; with no match it returns null, whose members then read as null.
  json order(std::int64_t id) {
    const json state = server_->panel_state();
    for (const json& entry : state["orders"]) {
      if (entry["id"] == id) return entry;
    }
    return nullptr;
  }
  // Collects each entry's "id" in list order; the conversion to int64 throws if an id is not a
  // number.
  std::vector<std::int64_t> ids(const json& list) {
    std::vector<std::int64_t> out;
    for (const json& entry : list) out.push_back(entry["id"]);
    return out;
  }
};

// Order 3001 starts at 2 × 45,000 + 120,000 = 210,000, and each step's total follows from the one
// before, so the steps only hold in this order.
TEST_F(PanelModelTest, OrderTotalsFollowDiscountsAndLineRemovals) {
  // Order 3001: two teas at 45,000 and one cake at 120,000.
  struct Step {
    std::string path;
    json body;
    std::int64_t total;
  };
  const Step steps[] = {
      {"/orders/3001/discount", {{"discount_type", "percent"}, {"discount_value", 10}}, 189000},
      {"/orders/3001/items/0/discount",
       {{"discount_type", "amount"}, {"discount_value", 5000}},
       184500},
      {"/orders/3001/discount/remove", {}, 205000},
      {"/orders/3001/items/0/discount/remove", {}, 210000},
      {"/orders/3001/items/delete", {{"reason", "spilt"}, {"item_index", 0}, {"qty", 1}}, 165000},
      {"/orders/3001/items/delete", {{"reason", "spilt"}, {"item_index", 1}, {"qty", 1}}, 45000},
  };
  // Each step is checked both in the reply and in the stored order, so a reply that disagrees with
  // the records fails; SCOPED_TRACE names the failing path.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.path);
    EXPECT_EQ(ok(step.path, step.body)["total"], step.total);
    EXPECT_EQ(order(3001)["total"], step.total);
  }
  // The tea line went from two to one and stays, while the cake line, cut from one to zero, is
  // gone.
  EXPECT_EQ(order(3001)["items"].size(), 1u);
}

// Every case must be refused with its status and code, and none may change any record, which is
// checked once against a snapshot taken before them.
TEST_F(PanelModelTest, OrderActionsRefuseWhatTheServerRefuses) {
  // A settled order's removal needs a reason and a refund card; the 16-digit number is accepted
  // later, and the 15-digit copy made from it must be refused.
  const json trash_card = {{"reason", "wrong"},
                           {"card_number", "6037991234567890"},
                           {"card_holder_first_name", "Sara"},
                           {"card_holder_last_name", "Karimi"}};
  json short_card = trash_card;
  short_card["card_number"] = "603799123456789";
  // One refused request: its relayed path, body, status and error code.
  struct Case {
    std::string path;
    json body;
    int status;
    std::string code;
  };
  const Case cases[] = {
      {"/orders/4242/status", {{"status", "ready"}}, 404, "not_found"},
      {"/orders/3001/status", {{"order_id", 3002}, {"status", "ready"}}, 422, "validation_error"},
      {"/orders/3001/status", {{"status", "cancelled"}}, 422, "validation_error"},
      {"/orders/3001/pager", {{"pager_number", 100}}, 422, "validation_error"},
      {"/orders/3001/pager", {{"pager_number", 0}}, 422, "validation_error"},
      {"/orders/3001/discount",
       {{"discount_type", "percent"}, {"discount_value", 101}},
       422,
       "validation_error"},
      {"/orders/3001/items/9/discount",
       {{"discount_type", "amount"}, {"discount_value", 1}},
       404,
       "not_found"},
      {"/orders/3001/settle", {{"method", "mixed"}, {"cash", 1000}}, 422, "validation_error"},
      {"/orders/3001/auto-assign", {}, 409, "conflict"},
      {"/orders/3001/assign", {{"staff_id", 99}}, 404, "not_found"},
      {"/orders/3002/settle", {{"method", "cash"}}, 409, "conflict"},
      // A settlement shown another total than the order's: nothing changed.
      {"/orders/3001/settle", {{"method", "cash"}, {"shown_total", 90000}}, 409, "conflict"},
      {"/orders/3002/trash", {{"reason", "wrong"}}, 422, "validation_error"},
      {"/orders/3002/trash", short_card, 422, "validation_error"},
      {"/orders/3001/trash", {{"reason", "  "}}, 422, "validation_error"},
      // A cart made against another status than the order's: nothing changed.
      {"/orders/3001/items",
       {{"items", R"([{"name":"x","price":1,"qty":1}])"}, {"expected_status", "preparing"}},
       409,
       "conflict"},
      {"/staff-order", {{"items", "[]"}}, 422, "validation_error"},
      {"/staff-order", {{"items", R"([{"name":"x","price":1,"qty":0}])"}}, 422, "validation_error"},
  };
  // The whole state is compared, so even a refusal that changed one member before refusing would
  // be caught.
  const json before = server_->panel_state();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + c.body.dump());
    EXPECT_EQ(refusal(c.path, c.body), std::make_pair(c.status, c.code));
  }
  EXPECT_EQ(server_->panel_state(), before);
  // The settled order's removal with the refund card, and the pager's removal.
  EXPECT_EQ(ok("/orders/3002/trash", trash_card)["status"], "trashed");
  // A pager of 7 is stored, and a null pager_number clears it again.
  EXPECT_EQ(ok("/orders/3001/pager", {{"pager_number", 7}})["pager_number"], 7);
  EXPECT_TRUE(ok("/orders/3001/pager", {{"pager_number", nullptr}})["pager_number"].is_null());
  EXPECT_TRUE(ok("/settled-orders").empty());
}

// The customer's 25,000 of credit is taken first, so a mixed payment must sum to exactly 210,000 −
// 25,000 = 185,000.
TEST_F(PanelModelTest, TheCustomersCreditPaysFirstAndAMixedPaymentMakesExactlyTheRest) {
  // Order 3001 (210,000) belongs to 09120000001, who holds 25,000 of credit: 185,000 is left.
  struct Case {
    json body;
    int status;
  };
  // 100,000 + 84,999 is 1 short and 100,000 + 85,001 is 1 over, both refused; 100,000 + 80,000 +
  // 5,000 is exact and accepted.
  const Case cases[] = {
      {{{"method", "mixed"}, {"cash", 100000}, {"card", 84999}, {"transfer", 0}}, 422},
      {{{"method", "mixed"}, {"cash", 100000}, {"card", 85001}, {"transfer", 0}}, 422},
      {{{"method", "mixed"}, {"cash", 100000}, {"card", 80000}, {"transfer", 5000}}, 200},
  };
  // The two refusals must leave the credit untouched, since the third payment still relies on all
  // 25,000 of it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body.dump());
    EXPECT_EQ(relay("/orders/3001/settle", c.body).status, c.status);
  }
  // The stored payment adds the credit used to the parts given, and the balance drops to zero.
  EXPECT_EQ(order(3001)["payment"], (json{{"method", "mixed"},
                                          {"cash", 100000},
                                          {"card", 80000},
                                          {"transfer", 5000},
                                          {"credit", 25000}}));
  EXPECT_EQ(server_->panel_state()["credits"]["09120000001"], 0);
}

// 50% off the 120,000 cake line is 60,000; its value is stored as 50.0, a double.
TEST_F(PanelModelTest, OrdersCarryThePanelsNamesAndPreparedLinesNeedAReasonToGo) {
  EXPECT_EQ(ok("/orders/3001/items/1/discount",
               {{"discount_type", "percent"}, {"discount_value", 50}})["item_discounts"],
            (json::array(
                {{{"item_index", 1}, {"type", "percent"}, {"value", 50.0}, {"amount", 60000}}})));
  // 210,000 − 60,000 − 10,000 leaves total_price 140,000, and the order discount reports its
  // amount; table_number is text.
  const json discounted =
      ok("/orders/3001/discount", {{"discount_type", "amount"}, {"discount_value", 10000}});
  EXPECT_EQ(discounted["total_price"], 140000);
  EXPECT_EQ(discounted["discount"]["amount"], 10000);
  EXPECT_EQ(discounted["table_number"], "4");
  // An unprepared line goes without a reason; once the order is ready its lines need one.
  EXPECT_EQ(ok("/orders/3001/items/delete", {{"item_index", 0}, {"qty", 1}})["items"][0]["qty"], 1);
  // Marking the order ready marks its lines prepared, and from then on removing a line without a
  // reason is refused.
  EXPECT_EQ(ok("/orders/3001/status", {{"status", "ready"}})["items"][0]["prepared"], true);
  EXPECT_EQ(refusal("/orders/3001/items/delete", {{"item_index", 0}, {"qty", 1}}),
            std::make_pair(422, "validation_error"s));
}

// The same items action replaces lines while the order is pending and appends them once it has
// moved on.
TEST_F(PanelModelTest, ACartAddsToASentOrderAndReplacesAPendingOne) {
  // Order 3001 (pending): two teas and a cake, 210,000. A cart replaces its lines while pending;
  // once it is sent to the kitchen the panel sends only the new lines, which are added.
  const std::string coffee = R"([{"name":"coffee","price":90000,"qty":1}])";
  const std::string cake = R"([{"name":"cake","price":120000,"qty":1}])";
  // expected_status matches the pending order, so the coffee cart replaces both teas and the cake:
  // one line, total 90,000.
  const json replaced =
      ok("/orders/3001/items", {{"items", coffee}, {"expected_status", "pending"}})["order"];
  EXPECT_EQ(replaced["items"].size(), 1u);
  EXPECT_EQ(replaced["total"], 90000);

  ok("/orders/3001/status", {{"status", "ready"}});
  // After "ready" the cake is appended behind the coffee, giving 90,000 + 120,000 = 210,000.
  const json added = ok("/orders/3001/items", {{"items", cake}})["order"];
  ASSERT_EQ(added["items"].size(), 2u);
  EXPECT_EQ(added["items"][0]["name"], "coffee");
  EXPECT_EQ(added["items"][0]["prepared"], true);  // the kitchen's line stays as it was
  EXPECT_EQ(added["items"][1]["name"], "cake");
  // The appended line gets the line id "L2".
  EXPECT_EQ(added["items"][1]["line_id"], "L2");
  EXPECT_EQ(added["total"], 210000);
}

// A custom line priced by quantity: 1.5 × 45,000 = 67,500.
TEST_F(PanelModelTest, AnOrderMovesFromTheOpenListToTheSettledOneAndRaisesTheAlert) {
  const std::string cart = R"([{"name":"tea","price":45000,"qty":1.5,"custom":true}])";
  // A takeaway staff order from a cart sent as JSON text; its new id is read from order_id.
  const json created = ok(
      "/staff-order", {{"phone", "0912"}, {"table", "3"}, {"items", cart}, {"is_takeaway", true}});
  const std::int64_t id = created["order_id"];
  EXPECT_EQ(created["order"]["total"], 67500);
  EXPECT_EQ(created["order"]["items"][0]["custom"], true);
  // The new order follows 3001 in the pending list, and the ready list is empty.
  EXPECT_EQ(ids(ok("/orders", {{"status", "pending"}})), (std::vector<std::int64_t>{3001, id}));
  EXPECT_EQ(ids(ok("/orders", {{"status", "ready"}})), std::vector<std::int64_t>{});

  // Assigning a staff member moves the order to "preparing".
  EXPECT_EQ(ok("/orders/" + std::to_string(id) + "/assign", {{"staff_id", 11}})["status"],
            "preparing");
  // 60,000 + 7,500 + 0 = 67,500 settles it exactly; the stored payment has no credit member, since
  // none was used for this phone.
  const json settled = ok("/orders/" + std::to_string(id) + "/settle",
                          {{"method", "mixed"}, {"cash", 60000}, {"card", 7500}, {"transfer", 0}});
  EXPECT_EQ(settled["payment"],
            (json{{"method", "mixed"}, {"cash", 60000}, {"card", 7500}, {"transfer", 0}}));
  // Settled, the order leaves the open list and joins 3002 in the settled list.
  EXPECT_EQ(ids(ok("/orders")), std::vector<std::int64_t>{3001});
  EXPECT_EQ(ids(ok("/settled-orders")), (std::vector<std::int64_t>{3002, id}));

  // An order that arrives from elsewhere raises the alert once.
  EXPECT_EQ(ok("/orders/notification-poll")["has_new"], false);
  // An order appended through the control route counts as arriving from elsewhere; it carries only
  // a line, no total.
  ASSERT_EQ(control("POST", "panel/append",
                    json{{"orders", json::array({{{"status", "pending"},
                                                  {"items", json::array({{{"name", "cake"},
                                                                          {"price", 120000},
                                                                          {"qty", 1}}})}}})}})
                .status,
            200);
  // The alert is reported on the first poll only, and the appended order's total, 1 × 120,000, was
  // computed from its line.
  EXPECT_EQ(ok("/orders/notification-poll")["has_new"], true);
  EXPECT_EQ(ok("/orders/notification-poll")["has_new"], false);
  EXPECT_EQ(ok("/orders").back()["total"], 120000);
}

// Menu actions name items by their position in the list; customer 42 may manage the menu and 41
// may not.
TEST_F(PanelModelTest, MenuItemsChangeByPositionWithPicturesFromForms) {
  EXPECT_EQ(ok("/menu/toggle-active", {{"customer_id", 42}, {"index", 0}})["item"]["is_active"],
            false);
  EXPECT_EQ(refusal("/menu/manage", {{"customer_id", 41}}), std::make_pair(403, "forbidden"s));
  // A name of blank space is refused, as it is empty once trimmed.
  EXPECT_EQ(refusal("/menu/add", {{"customer_id", 42}, {"name", " "}, {"price", 1}}),
            std::make_pair(422, "validation_error"s));

  // Every member goes as text: the name is trimmed, the price is read from its digits, and the
  // four-byte picture becomes a data URL holding its base64 text.
  const json added = form("/menu/add",
                          {{"customer_id", "42"},
                           {"name", " latte "},
                           {"price", "95000"},
                           {"category", "hot"},
                           {"subcategory", "milk"},
                           {"description", ""}},
                          std::string("\x89PNG", 4));
  EXPECT_EQ(added["name"], "latte");
  EXPECT_EQ(added["price"], 95000);
  EXPECT_EQ(added["image_url"], "data:image/png;base64,iVBORw==");
  const json state = server_->panel_state();
  // The menu grows from four items to five, and the unseen category "hot" is appended with its
  // subcategory.
  ASSERT_EQ(state["menu"].size(), 5u);
  EXPECT_EQ(state["categories"].back(),
            (json{{"name", "hot"}, {"subcategories", json::array({"milk"})}}));

  // Index 4 is the item just added; remove_image "true" counts as set, so its picture is cleared.
  const json updated = form("/menu/update", {{"customer_id", "42"},
                                             {"index", "4"},
                                             {"name", "latte"},
                                             {"price", "99000"},
                                             {"category", "hot"},
                                             {"remove_image", "true"}});
  EXPECT_EQ(updated["image_url"], "");
  EXPECT_EQ(updated["price"], 99000);
  // Deleting position 4 removes the same item, by id, and leaves four.
  EXPECT_EQ(ok("/menu/delete", {{"customer_id", 42}, {"index", 4}})["id"], added["id"]);
  EXPECT_EQ(ok("/menu").size(), 4u);
  // The form reached the log as an object of its parts.
  const auto log = control("GET", "requests?endpoint=panel").json()["requests"];
  EXPECT_EQ(log[3]["path"], "/menu/add");
  EXPECT_EQ(log[3]["json"]["price"], "95000");
  EXPECT_EQ(log[3]["json"]["image"]["content_type"], "image/png");
}

// The patch arms a reorder that fires after two menu reads, as if another device had moved items
// meanwhile.
TEST_F(PanelModelTest, AnotherDeviceReordersTheMenuAfterTheGivenReads) {
  using Ids = std::vector<std::int64_t>;
  // Traced: 201 comes first, the unknown 999 and the second 201 are skipped, then 102, and the
  // unnamed 101 and 301 follow in their old order.
  ASSERT_FALSE(server_->patch_panel_state(
      {{"menu_reorder_after", {{"reads", 2}, {"order", json::array({201, 999, 201, 102})}}}}));
  EXPECT_EQ(ids(ok("/menu")), (Ids{101, 102, 201, 301}));
  // The second read is still answered in the old order; the list changes after it.
  EXPECT_EQ(ids(ok("/menu/manage", {{"customer_id", 42}})), (Ids{101, 102, 201, 301}));
  EXPECT_EQ(ids(ok("/menu")), (Ids{201, 102, 101, 301}));
  // Once it has fired, the armed reorder is removed from the state, so it fires only once.
  EXPECT_FALSE(server_->panel_state().contains("menu_reorder_after"));
  // A request by position now reaches the item that moved there.
  EXPECT_EQ(ok("/menu/toggle-active", {{"customer_id", 42}, {"index", 0}})["item"]["id"], 201);
  EXPECT_EQ(ids(ok("/menu")), (Ids{201, 102, 101, 301}));
}

// Position 2 holds 201 and position 0 holds 101; each request names a different item than the one
// at its position and must be refused with a conflict.
TEST_F(PanelModelTest, AChangeThatNamesItsItemReachesNoOtherItem) {
  const json before = server_->panel_state()["menu"];
  const json update = {
      {"customer_id", 42}, {"index", 2}, {"item_id", 101}, {"name", "x"}, {"price", 1}};
  const std::vector<std::pair<std::string, json>> moved = {
      {"/menu/update", update},
      {"/menu/toggle-active", {{"customer_id", 42}, {"index", 2}, {"item_id", 101}}},
      {"/menu/delete", {{"customer_id", 42}, {"index", 0}, {"item_id", "201"}}},
  };
  // None of the three refusals may touch the menu, checked against the copy taken above.
  for (const auto& [path, body] : moved) {
    EXPECT_EQ(refusal(path, body), std::make_pair(409, "conflict"s)) << path;
  }
  EXPECT_EQ(server_->panel_state()["menu"], before);
  // The item named where it stands, by number or by its text in a form, is changed.
  EXPECT_EQ(
      ok("/menu/update",
         {{"customer_id", 42}, {"index", 2}, {"item_id", 201}, {"name", "x"}, {"price", 1}})["id"],
      201);
  // In a form item_id arrives as text and matches item 101 at position 0.
  EXPECT_EQ(form("/menu/update", {{"customer_id", "42"},
                                  {"index", "0"},
                                  {"item_id", "101"},
                                  {"name", "y"},
                                  {"price", "2"}})["id"],
            101);
}

// The amount is accepted as text, 30,000, while 0 is refused.
TEST_F(PanelModelTest, ExpensesAndTheDrawerWithItsHandovers) {
  const std::int64_t id = ok("/expenses", {{"amount", "30000"}, {"category", "c"}})["id"];
  EXPECT_EQ(refusal("/expenses", {{"amount", 0}}), std::make_pair(422, "validation_error"s));
  ok("/expenses/update", {{"id", id}, {"amount", 31000}, {"category", "c"}});
  // Expense 4001 belongs to the starting records; after its deletion the today list must hold
  // exactly one entry, the first stored expense.
  ok("/expenses/delete", {{"id", 4001}});
  EXPECT_EQ(ok("/expenses/list", {{"period", "today"}}),
            json::array({server_->panel_state()["expenses"][0]}));
  EXPECT_EQ(ok("/expenses/list")[0]["amount"], 31000);

  // No drawer is open at first; a second open while one is open is a conflict.
  EXPECT_TRUE(ok("/cash-drawer/current")["open"].is_null());
  ok("/cash-drawer/open", {{"opening_amount", 0}});
  EXPECT_EQ(refusal("/cash-drawer/open", {{"opening_amount", 0}}),
            std::make_pair(409, "conflict"s));
  const json money = {{"cash", 5000}, {"card", 0}, {"transfer", 200}};
  // Receiver 99 is unknown, so the close is refused and the drawer stays open.
  EXPECT_EQ(refusal("/cash-drawer/close", {{"counted", money}, {"receiver_user_id", 99}}),
            std::make_pair(404, "not_found"s));
  // A close naming a drawer that is not the open one: nothing changed.
  const json open_drawer = ok("/cash-drawer/current")["open"];
  // A drawer_id one past the open drawer's is refused, and the open drawer is compared whole to
  // show it is unchanged.
  EXPECT_EQ(
      refusal("/cash-drawer/close", {{"counted", money},
                                     {"receiver_user_id", 8},
                                     {"drawer_id", open_drawer["id"].get<std::int64_t>() + 1}}),
      std::make_pair(409, "conflict"s));
  EXPECT_EQ(ok("/cash-drawer/current")["open"], open_drawer);
  const json closed =
      ok("/cash-drawer/close",
         {{"counted", money}, {"receiver_user_id", 8}, {"drawer_id", open_drawer["id"]}});
  // The closed drawer heads the recent list with its handover pending and the counts as given;
  // nothing awaits this user.
  const json current = ok("/cash-drawer/current");
  EXPECT_TRUE(current["open"].is_null());
  EXPECT_EQ(current["recent"][0]["handover"]["status"], "pending");
  EXPECT_EQ(current["recent"][0]["counted"], money);
  EXPECT_TRUE(current["pending_incoming"].empty());
  EXPECT_EQ(ok("/cash-drawer/detail", {{"drawer_id", closed["id"]}})["drawer"], closed);

  // A handover from elsewhere is injected so that it can be confirmed.
  ASSERT_FALSE(server_->patch_panel_state(
      {{"drawer", {{"pending_incoming", json::array({{{"id", 6001}, {"status", "pending"}}})}}}}));
  // A negative received amount is refused; a valid confirmation then clears the waiting list.
  EXPECT_EQ(refusal("/cash-drawer/confirm", {{"handover_id", 6001}, {"received", {{"cash", -1}}}}),
            std::make_pair(422, "validation_error"s));
  ok("/cash-drawer/confirm", {{"handover_id", 6001}, {"received", money}});
  EXPECT_TRUE(ok("/cash-drawer/current")["pending_incoming"].empty());
}

// Saving merges the given settings into the stored ones and never replaces the device record.
TEST_F(PanelModelTest, PrintSettingsAreMergedOnSaveAndLockedWithoutCanEdit) {
  const json read = ok("/print/settings");
  EXPECT_EQ(read["can_edit"], true);
  EXPECT_EQ(read["device"]["platform"], "Windows 11");
  // The patched branch is not in the saved body, yet survives the save beside paper and copies.
  ASSERT_FALSE(server_->patch_panel_state({{"print_settings", {{"settings", {{"branch", "b"}}}}}}));
  const json saved = ok("/print/settings/save", {{"settings", {{"paper", "58"}, {"copies", 3}}}});
  EXPECT_EQ(saved["settings"]["paper"], "58");
  EXPECT_EQ(saved["settings"]["copies"], 3);
  EXPECT_EQ(saved["settings"]["branch"], "b");
  EXPECT_EQ(saved["device"], read["device"]);
  // Settings must come under "settings"; a top-level paper is refused.
  EXPECT_EQ(refusal("/print/settings/save", {{"paper", "80"}}),
            std::make_pair(422, "validation_error"s));

  // With can_edit false a save is forbidden and the stored paper stays "58".
  ASSERT_FALSE(server_->patch_panel_state({{"print_settings", {{"can_edit", false}}}}));
  EXPECT_EQ(refusal("/print/settings/save", {{"settings", {{"paper", "80"}}}}),
            std::make_pair(403, "forbidden"s));
  EXPECT_EQ(server_->panel_state()["print_settings"]["settings"]["paper"], "58");
  EXPECT_EQ(ok("/print/settings")["can_edit"], false);
}

// With the current user as the only receiver, a close waits in the user's own incoming list until
// confirmed.
TEST_F(PanelModelTest, AHandoverToOneselfWaitsForItsConfirmationAndSettlesTheDrawer) {
  ASSERT_FALSE(server_->patch_panel_state(
      {{"drawer", {{"receivers", json::array({{{"id", 7}, {"name", "Test Cashier"}}})}}}}));
  EXPECT_EQ(ok("/cash-drawer/current")["receivers"][0]["id"], 7);
  const json counted = {{"cash", 120000}, {"card", 0}, {"transfer", 5000}};
  // Received equal to counted closes the handover; 100,000 + 5,000 against 125,000 counted makes
  // it disputed.
  const json cases[] = {
      {{"received", counted}, {"status", "closed"}},
      {{"received", {{"cash", 100000}, {"card", 0}, {"transfer", 5000}}}, {"status", "disputed"}}};
  for (const json& c : cases) {
    SCOPED_TRACE(c.dump());
    // Each round opens a new drawer, so recent[0] below is this round's.
    ok("/cash-drawer/open", {{"opening_amount", 0}});
    const json expected = {{"cash", 100000}, {"card", 0}, {"transfer", 0}};
    // Expected money is patched into the open drawer, so the close's totals come from it: 125,000
    // counted − 100,000 expected = 25,000.
    ASSERT_FALSE(server_->patch_panel_state({{"drawer", {{"open", {{"expected", expected}}}}}}));
    const json closed = ok("/cash-drawer/close", {{"counted", counted},
                                                  {"receiver_user_id", 7},
                                                  {"shift_label", "morning"},
                                                  {"note", "all here"}});
    EXPECT_EQ(closed["status"], "pending");
    EXPECT_EQ(closed["receiver_name"], "Test Cashier");
    EXPECT_EQ(
        json::array({closed["total_expected"], closed["total_counted"], closed["total_diff"]}),
        json::array({100000, 125000, 25000}));
    // The waiting handover repeats the sender's name, note, counts and total.
    const json waiting = ok("/cash-drawer/current")["pending_incoming"];
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0]["id"], closed["handover"]["id"]);
    EXPECT_EQ(waiting[0]["from_name"], "Test Cashier");
    EXPECT_EQ(waiting[0]["sender_note"], "all here");
    EXPECT_EQ(waiting[0]["counted"], counted);
    EXPECT_EQ(waiting[0]["total_counted"], 125000);
    ok("/cash-drawer/confirm",
       {{"handover_id", waiting[0]["id"]}, {"received", c["received"]}, {"note", ""}});
    const json current = ok("/cash-drawer/current");
    EXPECT_TRUE(current["pending_incoming"].empty());
    EXPECT_EQ(current["recent"][0]["status"], c["status"]);
  }
}

// A session needs a known role and, while GPS is required, a location; pause, resume and end keep
// its status.
TEST_F(PanelModelTest, WorkSessionsWithRolesPresenceHeartbeatsAndIdleTime) {
  EXPECT_FALSE(ok("/work/panel").contains("session"));
  ASSERT_FALSE(server_->patch_panel_state({{"work", {{"presence_gps_required", true}}}}));
  // "chef" is refused as a role, and "waiter" without a location gets presence_required.
  EXPECT_EQ(refusal("/work/start", {{"role", "chef"}}), std::make_pair(422, "validation_error"s));
  EXPECT_EQ(refusal("/work/start", {{"role", "waiter"}}),
            std::make_pair(422, "presence_required"s));
  // Pausing with no session is a conflict, as is a second start.
  EXPECT_EQ(refusal("/work/pause", {}), std::make_pair(409, "conflict"s));

  const json started =
      ok("/work/start", {{"role", "waiter"}, {"lat", 35.7}, {"lng", 51.4}, {"accuracy", 12}});
  EXPECT_EQ(started["session"]["status"], "active");
  EXPECT_EQ(started["session"]["role_label"], "Waiter");
  const json panel = ok("/work/panel");
  EXPECT_EQ(panel["presence_confirmed_today"], true);
  EXPECT_EQ(panel["session"]["role"], "waiter");
  EXPECT_EQ(refusal("/work/start", {}), std::make_pair(409, "conflict"s));

  // The idle time the test sets is reported until a heartbeat says the user was active.
  ASSERT_FALSE(server_->patch_panel_state({{"work", {{"idle_seconds", 28900}}}}));
  EXPECT_EQ(ok("/work/heartbeat", {{"active", 0}})["idle_seconds"], 28900);
  EXPECT_EQ(ok("/work/heartbeat", {{"active", 1}})["idle_seconds"], 0);
  EXPECT_EQ(server_->panel_state()["work"]["heartbeats"].size(), 2u);

  EXPECT_EQ(ok("/work/pause")["session"]["status"], "paused");
  EXPECT_EQ(refusal("/work/pause", {}), std::make_pair(409, "conflict"s));
  EXPECT_EQ(ok("/work/resume")["session"]["status"], "active");
  // The patched active time is what the end summary reports; after the end a heartbeat carries no
  // session.
  ASSERT_FALSE(server_->patch_panel_state({{"work", {{"session", {{"active_seconds", 3600}}}}}}));
  const json ended = ok("/work/end");
  EXPECT_EQ(ended["summary"]["active_seconds"], 3600);
  EXPECT_FALSE(ok("/work/heartbeat", {{"active", 1}}).contains("session"));
}

// Two notifications start unread; reading n-2 leaves one, and an unknown uuid is not found.
TEST_F(PanelModelTest, NotificationsReadAndPreferences) {
  EXPECT_EQ(ok("/notifications/unread")["unread_count"], 2);
  EXPECT_EQ(ok("/notifications/list", {{"limit", 1}})["items"].size(), 1u);
  EXPECT_EQ(ok("/notifications/read", {{"uuid", "n-2"}})["unread_count"], 1);
  EXPECT_EQ(refusal("/notifications/read", {{"uuid", "n-9"}}), std::make_pair(404, "not_found"s));
  // An appended unread notification raises the count back to 2 until read-all clears all of them.
  ASSERT_EQ(control("POST", "panel/append",
                    json{{"notifications", json::array({{{"title", "t"}, {"read", false}}})}})
                .status,
            200);
  EXPECT_EQ(ok("/notifications/list")["unread_count"], 2);
  ok("/notifications/read-all");
  EXPECT_EQ(ok("/notifications/unread")["unread_count"], 0);

  // The saved preference is the same record as the list's second entry; the in-app channel cannot
  // be switched off.
  const json saved =
      ok("/notifications/preferences/save", {{"channel", "sms"}, {"enabled", false}});
  EXPECT_EQ(saved, ok("/notifications/preferences")["items"][1]);
  EXPECT_EQ(ok("/notifications/preferences")["items"][1]["enabled"], false);
  EXPECT_EQ(refusal("/notifications/preferences/save", {{"channel", "inapp"}, {"enabled", false}}),
            std::make_pair(422, "validation_error"s));
}

// Stock amounts come back as doubles, 3.0 for a whole 3.
TEST_F(PanelModelTest, AccountingStockInvoicesAndPayroll) {
  EXPECT_EQ(ok("/accounting/inventory/stock",
               {{"item_id", 7001}, {"mode", "in"}, {"amount", 3}})["amount"],
            3.0);
  ok("/accounting/waste/register", {{"item_id", 7001}, {"qty", 2}, {"reason", "spoiled"}});
  // Mode "adjust" sets the stock outright: after +3 and −2 of waste it reads 20, not 21.
  ok("/accounting/inventory/stock", {{"item_id", 7001}, {"mode", "adjust"}, {"amount", 20}});
  EXPECT_EQ(ok("/accounting/inventory/list", {{"search", "Mil"}})["items"][0]["stock"], 20.0);
  EXPECT_EQ(ok("/accounting/waste/list", {{"reason", "spoiled"}})["items"].size(), 1u);
  // The test expects three movements for the item after its in, waste and adjust actions.
  EXPECT_EQ(ok("/accounting/inventory/movements", {{"item_id", 7001}})["movements"].size(), 3u);

  // 2 × 5,500 = 11,000, less the 1,000 discount, gives a total of 10,000.
  const json invoice = ok("/accounting/invoices/save",
                          {{"supplier_id", 7101},
                           {"discount_amount", 1000},
                           {"items", json::array({{{"quantity", 2}, {"unit_price", 5500}}})}});
  EXPECT_EQ(invoice["total"], 10000);
  // Paying 4,000 of 10,000 makes the invoice partial with 6,000 remaining.
  const json paid =
      ok("/accounting/invoices/pay", {{"invoice_id", invoice["id"]}, {"amount", 4000}});
  EXPECT_EQ(paid["status"], "partial");
  EXPECT_EQ(paid["remaining"], 6000);
  EXPECT_EQ(ok("/accounting/invoices/list", {{"status", "partial"}})["invoices"].size(), 1u);

  // Applying the plan books a base of 1,000 for staff 11; a 400 entry leaves 600, and deleting it
  // restores 1,000.
  ok("/accounting/payroll/plan-save", {{"staff_id", 11}, {"base_salary", 1000}});
  ok("/accounting/payroll/apply-month", {{"period", "1404-10"}});
  const std::int64_t entry =
      ok("/accounting/payroll/entry-save", {{"staff_id", 11}, {"amount", 400}})["id"];
  EXPECT_EQ(ok("/accounting/payroll/board")["rows"][0]["remaining"], 600);
  ok("/accounting/payroll/entry-delete", {{"id", entry}});
  EXPECT_EQ(ok("/accounting/payroll/board")["rows"][0]["remaining"], 1000);
}

// The variant switches by name, refusing unknown ones, and state patches merge into the records.
TEST_F(PanelModelTest, ControlRoutesReadPatchAppendResetAndSwitch) {
  EXPECT_EQ(control("GET", "panel/variant").json(), (json{{"name", "all_active"}}));
  EXPECT_EQ(control("POST", "panel/variant", json{{"name", "sometimes"}}).status, 400);
  EXPECT_EQ(control("POST", "panel/variant", json{{"name", "none"}}).json(),
            (json{{"name", "none"}}));
  EXPECT_EQ(server_->panel_variant(), PanelVariant::none);

  // The patch is merged deep: work.session is set, a null alert removes that key, and work's other
  // members such as available_roles stay.
  const json patched =
      control("POST", "panel/state",
              json{{"work", {{"session", {{"status", "active"}}}}}, {"alert", nullptr}})
          .json();
  EXPECT_EQ(patched["work"]["session"], (json{{"status", "active"}}));
  EXPECT_FALSE(patched.contains("alert"));
  EXPECT_EQ(patched["work"]["available_roles"].size(), 2u);  // merged, not replaced
  EXPECT_EQ(control("GET", "panel/state").json(), patched);

  // Append needs arrays under known record names: a number or an unknown list is refused, and
  // appended entries go at the end.
  EXPECT_EQ(control("POST", "panel/append", json{{"orders", 1}}).status, 400);
  EXPECT_EQ(control("POST", "panel/append", json{{"guests", json::array()}}).status, 400);
  EXPECT_EQ(control("POST", "panel/append", json{{"expenses", json::array({{{"id", 5}}})}})
                .json()["expenses"]
                .back(),
            (json{{"id", 5}}));
  // Reset restores the starting records, which hold one expense, and the append route only takes
  // POST.
  EXPECT_EQ(control("POST", "panel/reset", json::object()).json()["expenses"].size(), 1u);
  EXPECT_EQ(control("GET", "panel/append").status, 405);

  // A script at a modelled path answers instead of the model, once.
  ASSERT_EQ(control("POST", "script",
                    json{{"endpoint", "panel"},
                         {"path", "/panel/cafe/orders"},
                         {"action", "refuse"},
                         {"status", 403},
                         {"message", "no access"}})
                .status,
            200);
  EXPECT_EQ(relay("/orders").status, 403);
  EXPECT_EQ(relay("/orders").status, 200);
}

// The starting stock: three categories, one item below its minimum, and a value of 12 × 60,000 +
// 8,750,000 + 390 × 1,500 = 10,055,000.
TEST_F(PanelModelTest, StockListsCarryTheirTotalsAndRestoreStock) {
  const json list = ok("/accounting/inventory/list", {{"search", ""}, {"category", ""}});
  EXPECT_EQ(list["categories"], (json{"dairy", "dry", "packaging"}));
  EXPECT_EQ(list["total_value"], 12 * 60000 + 8750000 + 390 * 1500);
  EXPECT_EQ(list["low_count"], 1);
  // A packaged item has whole packages and open grams; a weight unit has none.
  EXPECT_EQ(list["items"][0]["packages_count"], 12.0);
  EXPECT_EQ(list["items"][1]["packages_count"], 0);
  EXPECT_EQ(list["items"][1]["low"], true);

  // A priced entry moves the average cost by quantity; a count of 0 is a movement too.
  ok("/accounting/inventory/stock",
     {{"item_id", 7001}, {"mode", "in"}, {"amount", 12}, {"unit_price", 80000}});
  EXPECT_EQ(ok("/accounting/inventory/list", {{"search", "Milk"}})["items"][0]["unit_cost"],
            70000.0);
  // An "in" of 0 is refused, while an "adjust" to 0 is accepted as a movement.
  EXPECT_EQ(
      refusal("/accounting/inventory/stock", {{"item_id", 7001}, {"mode", "in"}, {"amount", 0}}),
      std::make_pair(422, "validation_error"s));
  ok("/accounting/inventory/stock", {{"item_id", 7001}, {"mode", "adjust"}, {"amount", 0}});

  // An item with movements is not deleted.
  EXPECT_EQ(refusal("/accounting/inventory/delete", {{"id", 7001}}),
            std::make_pair(409, "conflict"s));

  // Only waste 7403 falls in the range: 10 units worth 15,000, under the reason label "Broken".
  const json waste = ok("/accounting/waste/list", {{"from", "1404/10/01"}, {"to", "1404/10/30"}});
  EXPECT_EQ(ids(waste["items"]), (std::vector<std::int64_t>{7403}));
  EXPECT_EQ(waste["summary"], (json{{"count", 1}, {"qty", 10.0}, {"amount", 15000}}));
  EXPECT_EQ(waste["reason_totals"], (json{{{"label", "Broken"}, {"amount", 15000}, {"count", 1}}}));
  EXPECT_EQ(refusal("/accounting/waste/register", {{"item_id", 7003}, {"qty", 1}, {"reason", "x"}}),
            std::make_pair(422, "validation_error"s));
  // Deleting the waste returns its 10 units: 390 + 10 = 400 of paper.
  ok("/accounting/waste/delete", {{"movement_id", 7403}});
  EXPECT_EQ(ok("/accounting/inventory/list", {{"search", "Paper"}})["items"][0]["quantity"], 400.0);

  // The payable total here comes entirely from the second supplier's 1,200,000.
  const json suppliers = ok("/accounting/suppliers/list", {{"search", ""}});
  EXPECT_EQ(suppliers["total_payable"], 1200000);
  EXPECT_EQ(suppliers["suppliers"][1]["payable"], 1200000);
}

// Boards group payroll entries by month; the report adds sales, expenses, purchases and payroll
// over a date range.
TEST_F(PanelModelTest, PayrollBoardsByMonthAndTheReportByRange) {
  // 1403/01: Sara's base and advance; 1402/12: the kitchen's salary payment.
  const json month = ok("/accounting/payroll/board", {{"period", "1403/01"}});
  EXPECT_EQ(month["totals"], (json{{"base", 15000000},
                                   {"bonus", 0},
                                   {"commission", 500000},
                                   {"deduction", 0},
                                   {"given", 2000000},
                                   {"remaining", 13000000}}));
  EXPECT_EQ(month["rows"][1]["entries"].size(), 2u);
  EXPECT_EQ(month["rows"][1]["entries"][1]["type_label"], "Advance");
  EXPECT_EQ(month["rows"][0]["entries"].size(), 0u);
  // In 1402/12 the kitchen was paid 18,000,000 more than it was owed, so its remaining is
  // negative.
  EXPECT_EQ(ok("/accounting/payroll/board", {{"period", "1402/12"}})["rows"][0]["remaining"],
            -18000000);
  EXPECT_EQ(refusal("/accounting/payroll/entry-save", {{"staff_id", 11}, {"amount", 0}}),
            std::make_pair(422, "validation_error"s));

  // Booking the plans twice leaves one base entry per staff member and month.
  ok("/accounting/payroll/apply-month", {{"period", "1403/01"}});
  const json applied = ok("/accounting/payroll/apply-month", {{"period", "1403/01"}});
  EXPECT_EQ(applied["totals"]["base"], 35000000);
  EXPECT_EQ(applied["rows"][0]["entries"].size(), 1u);

  struct Range {
    const char* from;
    const char* to;
    std::int64_t sales, expenses, purchases, payroll, net;
  };
  // Net is sales less cash out: 1,650,000 − 900,000 = 750,000; 2,450,000 − 3,020,000 = −570,000;
  // 4,090,000 − 23,520,000 = −19,430,000.
  const Range ranges[] = {
      {"1403/01/10", "1403/01/10", 1650000, 300000, 600000, 0, 750000},
      {"1403/01/04", "1403/01/10", 2450000, 420000, 600000, 2000000, -570000},
      {"1402/12/10", "1403/01/10", 4090000, 420000, 3100000, 20000000, -19430000},
  };
  for (const Range& range : ranges) {
    SCOPED_TRACE(range.from);
    const json report = ok("/accounting/report", {{"from", range.from}, {"to", range.to}});
    EXPECT_EQ(report["sales"]["total"], range.sales);
    EXPECT_EQ(report["expenses"]["total"], range.expenses);
    EXPECT_EQ(report["purchases"]["total"], range.purchases);
    EXPECT_EQ(report["payroll"]["total"], range.payroll);
    EXPECT_EQ(report["cash_out"], range.expenses + range.purchases + range.payroll);
    EXPECT_EQ(report["net"], range.net);
  }
}

// Coffee's 54,000 plus 30% is 70,200, which the expected cost_price of 71,000 rounds up to the
// next thousand.
TEST_F(PanelModelTest, PurchaseInvoicesEnterStockAndRecipesArePricedFromIt) {
  // The recipes: coffee costs 18 g of beans and 150 g of milk, 54000, at 30% rounded up 71000.
  const json priced = ok("/accounting/pricing/data");
  EXPECT_EQ(priced["items"].size(), 4u);
  EXPECT_EQ(priced["items"][1]["cost"], 54000);
  EXPECT_EQ(priced["items"][1]["cost_price"], 71000);
  EXPECT_EQ(priced["items"][1]["ingredients"][0]["name"], "Coffee beans");
  std::vector<std::string> statuses;
  for (const json& item : priced["items"]) statuses.push_back(item["status"]);
  // An item without a recipe is "no_recipe", and an "incomplete" one gets no cost_price.
  EXPECT_EQ(statuses, (std::vector<std::string>{"no_recipe", "ok", "ok", "incomplete"}));
  EXPECT_TRUE(priced["items"][3]["cost_price"].is_null());

  const json line = {{"inventory_item_id", 7002},
                     {"name", "Coffee beans"},
                     {"quantity", 2},
                     {"unit_price", 1000000}};
  const json fresh = {{"inventory_item_id", 0}, {"name", "Sugar"}, {"unit", "kg"},
                      {"grams_per_unit", 1000}, {"quantity", 1.5}, {"unit_price", 40000}};
  struct Refused {
    json body;
    std::pair<int, std::string> answer;
  };
  // Refused: unknown supplier 9, no lines, a quantity of 0, unknown stock item 99, and a discount
  // of 2,000,001 over the 2 × 1,000,000 = 2,000,000 gross.
  const std::vector<Refused> refused = {
      {{{"supplier_id", 9}, {"items", json::array({line})}}, {422, "validation_error"}},
      {{{"items", json::array()}}, {422, "validation_error"}},
      {{{"items", json::array({{{"name", "x"}, {"quantity", 0}, {"unit_price", 1}}})}},
       {422, "validation_error"}},
      {{{"items", json::array({{{"inventory_item_id", 99}, {"quantity", 1}}})}},
       {404, "not_found"}},
      {{{"discount_amount", 2000001}, {"items", json::array({line})}}, {422, "validation_error"}},
  };
  for (const Refused& c : refused) {
    EXPECT_EQ(refusal("/accounting/invoices/save", c.body), c.answer) << c.body.dump();
  }

  // A cash purchase: the known item's stock and average cost move, the new name becomes an item.
  const json invoice = ok("/accounting/invoices/save", {{"warehouse_id", 7202},
                                                        {"invoice_date", "1404/10/06"},
                                                        {"discount_amount", 60000},
                                                        {"items", json::array({line, fresh})}});
  EXPECT_EQ(invoice["supplier_name"], "");
  EXPECT_EQ(invoice["warehouse_name"], "Bar");
  EXPECT_EQ(invoice["gross_amount"], 2060000);
  EXPECT_EQ(invoice["total_amount"], 2000000);
  EXPECT_EQ(invoice["item_count"], 2);
  const json items = ok("/accounting/inventory/list")["items"];
  // Beans grow from 3.5 to 5.5, averaged at the line's unit price before the discount; the unknown
  // "Sugar" becomes a fourth item.
  EXPECT_EQ(items[1]["quantity"], 5.5);
  EXPECT_NEAR(items[1]["unit_cost"].get<double>(), (3.5 * 2500000 + 2 * 1000000) / 5.5, 1e-6);
  EXPECT_EQ(items[3]["name"], "Sugar");
  EXPECT_EQ(items[3]["quantity"], 1.5);
  EXPECT_EQ(items[3]["unit_cost"], 40000.0);

  // Paying 500,000 by card leaves 1,500,000 of this invoice.
  const json paid = ok("/accounting/invoices/pay",
                       {{"invoice_id", invoice["id"]}, {"amount", 500000}, {"method", "card"}});
  const json detail = ok("/accounting/invoices/get", {{"id", invoice["id"]}});
  EXPECT_EQ(detail["payments"][0]["method_label"], "Card");
  EXPECT_EQ(detail["items"][1]["amount"], 60000);
  EXPECT_EQ(detail["invoice"]["remaining"], 1500000);
  const json listed = ok("/accounting/invoices/list", {{"status", ""}});
  // The other two invoices add 445,000 of total and 300,000 of paid to this one's 2,000,000 and
  // 500,000.
  EXPECT_EQ(listed["summary"],
            (json{{"count", 3}, {"total", 2445000}, {"paid", 800000}, {"remaining", 1645000}}));

  // Deleted, the invoice takes back the stock it brought in.
  ok("/accounting/invoices/delete", {{"id", invoice["id"]}});
  // Deleting the invoice takes back its 2 units and its movement.
  EXPECT_EQ(ok("/accounting/inventory/list")["items"][1]["quantity"], 3.5);
  EXPECT_EQ(ok("/accounting/inventory/movements", {{"item_id", 7002}})["movements"].size(), 2u);

  // Tea had no recipe yet; 250 g of a 1000000-per-1000-g item with 30% profit gives 325000.
  ok("/accounting/inventory/stock",
     {{"item_id", 7002}, {"mode", "adjust"}, {"amount", 3.5}, {"unit_price", 1000000}});
  // The stock adjust makes beans cost 1,000,000 per 1,000 g, so 250 g costs 250,000 and 30% more
  // gives 325,000.
  const json tea =
      ok("/accounting/pricing/save",
         {{"menu_item_id", 101},
          {"auto_price", 1},
          {"profit_percent", 30},
          {"ingredients", json::array({{{"inventory_item_id", 7002}, {"grams", 250}}})}});
  EXPECT_EQ(tea["cost_price"], 325000);
  // An unknown ingredient and an unknown menu item are both not found.
  EXPECT_EQ(refusal("/accounting/pricing/save",
                    {{"menu_item_id", 101},
                     {"ingredients", json::array({{{"inventory_item_id", 99}, {"grams", 1}}})}}),
            std::make_pair(404, "not_found"s));
  EXPECT_EQ(refusal("/accounting/pricing/save", {{"menu_item_id", 5}}),
            std::make_pair(404, "not_found"s));
}

}  // namespace
}  // namespace zelkor::test_support::fixture

// Every command of the table answered through dispatch_command against a real store and the test
// server: before the first login each answers its result or its error object (never a shell
// refusal), and after a login the documents, menu, receipts, printing, backups and panel relay
// answer their records.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app_fixture.h"

namespace zelkor::app_test {
namespace {

// Well-formed arguments for every command.
const std::map<std::string, json>& valid_arguments() {
  // Arguments that decode for each command; values such as the wrong password or the unknown
  // clientUuid "u" may still end in an error object, which the first test accepts. Commands not
  // listed here get {}.
  static const std::map<std::string, json> args = {
      {"login", {{"username", "cashier"}, {"password", "wrong"}, {"pin", "1234"}}},
      {"unlock", {{"pin", "1234"}}},
      {"unlock_user", {{"userId", 7}, {"pin", "1234"}}},
      {"create_order",
       {{"table", "1"},
        {"items", {{{"name", "x"}, {"qty", 1}, {"unit_price", 1}, {"discount", 0}}}},
        {"note", ""}}},
      {"update_order",
       {{"clientUuid", "u"},
        {"items", {{{"name", "x"}, {"qty", 1}, {"unit_price", 1}, {"discount", 0}}}}}},
      {"settle_order", {{"clientUuid", "u"}, {"paymentMethod", "cash"}}},
      {"set_order_status", {{"clientUuid", "u"}, {"status", "ready"}}},
      {"keep_server_order", {{"clientUuid", "u"}}},
      {"create_expense", {{"amount", 10}, {"category", "c"}, {"description", ""}}},
      {"toggle_menu_item", {{"itemId", 101}, {"isActive", false}}},
      {"update_menu_price", {{"itemId", 101}, {"price", 5}}},
      {"create_invoice",
       {{"items", {{{"name", "x"}, {"qty", 1}, {"unit_price", 1}, {"discount", 0}}}},
        {"paymentMethod", "cash"}}},
      {"receipt", {{"clientUuid", "u"}}},
      {"retry_issue", {{"clientUuid", "u"}}},
      {"set_backup_directory", {{"directory", "relative/folder"}}},
      {"set_backup_exit_preference", {{"preference", "sometimes"}}},
      {"panel_request", {{"method", "GET"}, {"path", "/orders"}}},
      {"panel_form_request", {{"path", "/menu"}}},
      {"save_print_settings", {{"settings", json::object()}}},
      {"set_printer_name", {{"name", "Kitchen"}}},
      {"print_raster", {{"widthBytes", 1}, {"height", 1}, {"data", {255}}, {"copies", 1}}},
      {"print_receipt", {{"clientUuid", "u"}}},
      {"render_receipt", {{"clientUuid", "u"}}},
  };
  return args;
}

// Each test gets a fresh store and the seeded test server from AppTest.
class CommandTableTest : public AppTest {};

TEST_F(CommandTableTest, BeforeTheFirstLoginEveryCommandAnswersItsResultOrItsErrorObject) {
  std::vector<std::string> names;
  for (const CommandEntry& entry : command_table()) names.emplace_back(entry.name);
  for (const std::string& name : names) {
    auto found = valid_arguments().find(name);
    const json args = found == valid_arguments().end() ? json::object() : found->second;
    const CommandAnswer answer = call(name, args);
    // Parsed without exceptions: an answer that is not JSON becomes a discarded value and fails
    // the ASSERT with the command's name.
    const json value = json::parse(answer.json, nullptr, false);
    ASSERT_FALSE(value.is_discarded()) << name << ": " << answer.json;
    if (answer.resolved) continue;
    // A rejection must be an object with code and message; a bare string, as a wrongly typed
    // argument gives in MenuItemIdsMustBeIntegers, counts here as the shell's refusal.
    EXPECT_TRUE(value.is_object() && value.contains("code") && value.contains("message"))
        << name << " was refused by the shell: " << answer.json;
  }
  // The default backup folder is under the Documents folder.
  EXPECT_EQ(
      ok("backup_directory"),
      (json{{"path", (dir_ / "Documents" / "Zelkor POS Backups").string()}, {"is_default", true}}));
  // Commands that need no session answer records even now.
  EXPECT_EQ(ok("menu"), json::array());
  EXPECT_EQ(ok("lock"), json(nullptr));
  // The exit preference starts at "ask"; " always " is trimmed and stored, while "Always" is
  // refused, so case matters but outer spaces do not.
  EXPECT_EQ(ok("backup_exit_preference"), json("ask"));
  EXPECT_EQ(ok("set_backup_exit_preference", {{"preference", " always "}}), json("always"));
  EXPECT_EQ(ok("backup_exit_preference"), json("always"));
  EXPECT_EQ(rejected("set_backup_exit_preference", {{"preference", "Always"}})["code"],
            "validation");
  // A print settings save before any login: stored normalised, no audit row.
  const json saved = ok("save_print_settings", {{"settings", {{"copies", 9}, {"paper", "A4"}}}});
  EXPECT_EQ(saved["copies"], 5);
  EXPECT_EQ(saved["paper"], "80");
  EXPECT_EQ(ok("print_settings"), saved);
}

TEST_F(CommandTableTest, LoginWithoutABusinessAndWithANullBusinessAreTheSame) {
  json args = {{"username", "cashier"}, {"password", "secret"}, {"pin", "1234"}};
  // Round 0 sends no businessId, round 1 an explicit null; both must post business_id null and
  // land on the business the test server answers with.
  for (int round = 0; round < 2; ++round) {
    if (round == 1) args["businessId"] = nullptr;
    // Logging out first makes each round a fresh login.
    ok("logout");
    const json view = ok("login", args);
    EXPECT_EQ(view["unlocked"], true) << args;
    EXPECT_EQ(view["business_id"], 42) << args;
    const auto logins = server_->requests_to(ts::Endpoint::login);
    // requests_to keeps every login since the fixture started, so its size is round + 1.
    ASSERT_EQ(logins.size(), static_cast<std::size_t>(round + 1));
    EXPECT_EQ(json::parse(logins.back().request.body)["business_id"], json(nullptr)) << args;
  }
}

TEST_F(CommandTableTest, AnOrderGoesThroughItsCommandsAndItsReceiptPrints) {
  login();
  const json menu = ok("menu");
  ASSERT_FALSE(menu.empty());
  const json item = menu[0];
  // unit_price is 0, yet the total is the menu price times 2, so the line is priced from the menu
  // item it names.
  const json line = {{"name", item["name"]}, {"qty", 2}, {"unit_price", 0}, {"discount", 0}};
  const json order = ok("create_order", {{"table", "5"}, {"items", {line}}, {"note", "n"}});
  ASSERT_TRUE(order.is_object()) << order;
  EXPECT_EQ(order["kind"], "order");
  EXPECT_EQ(order["total"], item["price"].get<std::int64_t>() * 2);
  const std::string uuid = order["client_uuid"];

  // Looks the order up in today's documents on each call, so every read sees the latest revision
  // and totals; null when absent.
  const auto today_row = [&] {
    const json today = ok("today");
    for (const json& row : today["documents"]) {
      if (row["client_uuid"] == uuid) return row;
    }
    return json();
  };
  // The revision as opened here goes with the edit as openedRevision.
  const std::string opened = today_row()["revision"];
  // Two lines of quantity 2 make the total four times the price.
  const json edit = {{"clientUuid", uuid}, {"items", {line, line}}, {"openedRevision", opened}};
  EXPECT_EQ(ok("update_order", edit)["client_uuid"], uuid);
  EXPECT_EQ(ok("set_order_status", {{"clientUuid", uuid}, {"status", "ready"}})["client_uuid"],
            uuid);
  const std::int64_t total = item["price"].get<std::int64_t>() * 4;
  EXPECT_EQ(today_row()["total"], total);
  // An unknown payment method is refused before the real settlement, which then goes through with
  // the total just read.
  EXPECT_EQ(
      rejected("settle_order",
               {{"clientUuid", uuid}, {"paymentMethod", "gold"}, {"shownTotal", total}})["code"],
      "validation");
  ok("settle_order", {{"clientUuid", uuid}, {"paymentMethod", "card"}, {"shownTotal", total}});

  const json receipt = ok("receipt", {{"clientUuid", uuid}});
  EXPECT_EQ(receipt["local_number"], order["local_number"]);
  EXPECT_EQ(receipt["table_number"], "5");

  const json bytes = ok("render_receipt", {{"clientUuid", uuid}});
  ASSERT_TRUE(bytes.is_array());
  ASSERT_GT(bytes.size(), 4u);
  // The rendered bytes begin with ESC @, the printer reset.
  EXPECT_EQ(bytes[0], 0x1B);
  EXPECT_EQ(bytes[1], 0x40);
  EXPECT_EQ(printer_->document_count(), 0u);  // rendering touches no printer

  // Printing sends exactly the rendered bytes, as one document, to the saved default POS-80.
  EXPECT_EQ(ok("print_receipt", {{"clientUuid", uuid}}), json(nullptr));
  const auto printed = printer_->documents();
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].printer, "POS-80");
  EXPECT_EQ(json(printed[0].bytes), bytes);

  // An unknown clientUuid is a validation error.
  EXPECT_EQ(rejected("render_receipt", {{"clientUuid", "no-such"}})["code"], "validation");
}

// Every order edit is checked against the version its editor opened, whoever sends it: without
// one, or on one the order left, it is refused and nothing is queued; only the second refusal
// carries the reason after which an editor moves on to the newer order. A settlement carries the
// total the cashier was shown and is refused at any other.
TEST_F(CommandTableTest, AnOrderEditNeedsItsOpenedVersionAndASettlementItsShownTotal) {
  login();
  const json item = ok("menu")[0];
  const json line = {{"name", item["name"]}, {"qty", 1}, {"unit_price", 0}, {"discount", 0}};
  const json order = ok("create_order", {{"table", ""}, {"items", {line}}, {"note", ""}});
  const std::string uuid = order["client_uuid"];
  const auto row = [&] {
    const json today = ok("today");
    for (const json& r : today["documents"]) {
      if (r["client_uuid"] == uuid) return r;
    }
    return json();
  };
  const std::string opened = row()["revision"];

  struct Case {
    const char* what;
    json args;
    const char* message;
    json reason;  // null: none
  };
  const json two = {line, line};
  // Changing the status moves the revision on, so opened is now stale and confirmed is the current
  // one.
  ok("set_order_status", {{"clientUuid", uuid}, {"status", "confirmed"}});
  const std::string confirmed = row()["revision"];
  // A missing and a null openedRevision give the same message without a reason; only the stale
  // revision carries reason order_changed.
  const std::vector<Case> refusals = {
      {"no opened version",
       {{"clientUuid", uuid}, {"items", two}},
       "ویرایش بدون نسخهٔ سفارشی که باز شده بود رسید؛ سفارش را دوباره برای ویرایش باز کنید.",
       nullptr},
      {"a null opened version",
       {{"clientUuid", uuid}, {"items", two}, {"openedRevision", nullptr}},
       "ویرایش بدون نسخهٔ سفارشی که باز شده بود رسید؛ سفارش را دوباره برای ویرایش باز کنید.",
       nullptr},
      {"the version before its status changed",
       {{"clientUuid", uuid}, {"items", two}, {"openedRevision", opened}},
       "وضعیت این سفارش پس از باز شدن ویرایش تغییر کرده است؛ سفارش تازه را ببینید و تغییر خود "
       "را دوباره ثبت کنید.",
       "order_changed"},
  };
  for (const Case& c : refusals) {
    const json refusal = rejected("update_order", c.args);
    EXPECT_EQ(refusal["code"], "validation") << c.what;
    EXPECT_EQ(refusal["message"], c.message) << c.what;
    EXPECT_EQ(refusal.value("reason", json()), c.reason) << c.what;
  }
  // Still one line: none of the refused edits was applied.
  EXPECT_EQ(row()["lines"].size(), 1u);
  // On the current revision the edit applies: two lines of quantity 1 make twice the price.
  const json edited =
      ok("update_order", {{"clientUuid", uuid}, {"items", two}, {"openedRevision", confirmed}});
  const std::int64_t price = item["price"];
  EXPECT_EQ(edited["total"], 2 * price);
  // The edit's own base version is no change a cashier sees: the version after it is the one
  // the next editor opens, and a second edit on the first one's version is refused.
  EXPECT_NE(row()["revision"], confirmed);
  EXPECT_EQ(
      rejected("update_order",
               {{"clientUuid", uuid}, {"items", {line}}, {"openedRevision", confirmed}})["reason"],
      "order_changed");

  // The settlement: without the shown total, or at the total before the edit, refused.
  const json settle = {{"clientUuid", uuid}, {"paymentMethod", "cash"}};
  // Without shownTotal the settlement is refused with its own message.
  json no_total = rejected("settle_order", settle);
  EXPECT_EQ(no_total["message"],
            "تسویه بدون مبلغی که به صندوق\u200cدار نشان داده شد رسید؛ سفارش را دوباره ببینید و "
            "تسویه کنید.");
  // The pre-edit total, one price, is refused, and the message embeds the order's current
  // total_label from today's row.
  json old_total = settle;
  old_total["shownTotal"] = price;
  EXPECT_EQ(rejected("settle_order", old_total)["message"],
            "مبلغ این سفارش پس از نمایش تغییر کرده و اکنون " +
                row()["total_label"].get<std::string>() +
                " است؛ مبلغ تازه را ببینید و دوباره تسویه کنید.");
  EXPECT_FALSE(row()["settled"].get<bool>());
  json shown = settle;
  // Only the shown total matching the order, twice the price, settles it.
  shown["shownTotal"] = 2 * price;
  ok("settle_order", shown);
  EXPECT_TRUE(row()["settled"].get<bool>());
}

TEST_F(CommandTableTest, ReportsSyncAndIssuesFollowTheQueuedOrder) {
  EXPECT_EQ(ok("sync_issues"), json::array());
  login();
  const json menu = ok("menu");
  ASSERT_FALSE(menu.empty());
  const json line = {{"name", menu[0]["name"]}, {"qty", 1}, {"unit_price", 0}, {"discount", 0}};
  const std::string uuid =
      ok("create_order", {{"table", ""}, {"items", {line}}, {"note", ""}})["client_uuid"];
  // The created order is counted offline before any sync.
  EXPECT_EQ(ok("offline_report")["orders_total"], 1);
  const json today = ok("today");
  ASSERT_EQ(today["documents"].size(), 1u);
  EXPECT_EQ(today["documents"][0]["client_uuid"], uuid);

  // A queued operation that is not failed, or that does not exist, is not put back.
  EXPECT_EQ(ok("retry_issue", {{"clientUuid", uuid}}), json(false));
  // retry_issue answers false both for a queued operation that has not failed and for an unknown
  // uuid.
  EXPECT_EQ(ok("retry_issue", {{"clientUuid", "no-such"}}), json(false));

  // Syncing drains the queue and the test server then holds the one order; heartbeat reports
  // online_synced and tick keeps the cashier unlocked.
  const json synced = ok("sync_now");
  EXPECT_EQ(synced["pending_operations"], 0);
  EXPECT_EQ(server_->orders().size(), 1u);
  EXPECT_EQ(ok("heartbeat")["state"], "online_synced");
  EXPECT_EQ(ok("tick")["unlocked"], true);
}

TEST_F(CommandTableTest, MenuItemIdsMustBeIntegers) {
  login();
  const json menu = ok("menu");
  ASSERT_FALSE(menu.empty());
  const std::int64_t id = menu[0]["id"];
  // The id as a double and as a string are both refused with a bare string naming `itemId`; only
  // the integer is accepted.
  for (const json& bad : {json(static_cast<double>(id)), json(std::to_string(id))}) {
    const json refusal = rejected("toggle_menu_item", {{"itemId", bad}, {"isActive", false}});
    ASSERT_TRUE(refusal.is_string()) << refusal;
    EXPECT_NE(refusal.get<std::string>().find("`itemId`"), std::string::npos);
  }
  // The answer is the changed item, and a later price change answers the new price, 777.
  const json changed = ok("toggle_menu_item", {{"itemId", id}, {"isActive", false}});
  EXPECT_EQ(changed["id"], id);
  EXPECT_EQ(changed["is_active"], false);
  EXPECT_EQ(ok("update_menu_price", {{"itemId", id}, {"price", 777}})["price"], 777);
}

TEST_F(CommandTableTest, RasterPrintsAreCheckedBeforeAnythingIsPrinted) {
  // 96 values of 0xAA fill exactly a 48-byte-wide, 2-row image.
  const json image = json(std::vector<int>(96, 0xAA));
  struct Bad {
    json args;
    const char* key;
  };
  // Each shape-level fault (widthBytes 70000, height -1, copies 256, a data value of 256 or 1.5)
  // is refused with a bare string naming the key in backticks.
  const std::vector<Bad> bad = {
      {{{"widthBytes", 70000}, {"height", 2}, {"data", image}, {"copies", 1}}, "widthBytes"},
      {{{"widthBytes", 48}, {"height", -1}, {"data", image}, {"copies", 1}}, "height"},
      {{{"widthBytes", 48}, {"height", 2}, {"data", image}, {"copies", 256}}, "copies"},
      {{{"widthBytes", 48}, {"height", 2}, {"data", {1, 256}}, {"copies", 1}}, "data"},
      {{{"widthBytes", 48}, {"height", 2}, {"data", {1, 1.5}}, {"copies", 1}}, "data"},
  };
  for (const Bad& b : bad) {
    const json refusal = rejected("print_raster", b.args);
    ASSERT_TRUE(refusal.is_string()) << refusal;
    EXPECT_NE(refusal.get<std::string>().find(std::string("`") + b.key + "`"), std::string::npos)
        << refusal;
  }
  // Well typed, but 95 values where the passing image has 48 × 2 = 96: refused as a validation
  // object instead.
  EXPECT_EQ(rejected("print_raster", {{"widthBytes", 48},
                                      {"height", 2},
                                      {"data", std::vector<int>(95, 0)},
                                      {"copies", 1}})["code"],
            "validation");
  // No refusal reached the printer.
  EXPECT_EQ(printer_->document_count(), 0u);

  EXPECT_EQ(ok("print_raster", {{"widthBytes", 48}, {"height", 2}, {"data", image}, {"copies", 3}}),
            json(nullptr));
  const auto printed = printer_->documents();
  // All three copies go out as one document of 2 + 3 × (8 + 96 + 3) + 3 + 5 = 331 bytes.
  ASSERT_EQ(printed.size(), 1u);
  // Reset, three copies of header + image + feed, cut, drawer pulse.
  EXPECT_EQ(printed[0].bytes.size(), 2u + 3u * (8u + 96u + 3u) + 3u + 5u);
}

TEST_F(CommandTableTest, PrinterNameAndSettingsRoundTrip) {
  // A blank name answers null and leaves the default POS-80; " Kitchen " is stored trimmed.
  EXPECT_EQ(ok("set_printer_name", {{"name", "   "}}), json(nullptr));
  EXPECT_EQ(ok("print_settings")["printer_name"], "POS-80");
  ok("set_printer_name", {{"name", " Kitchen "}});
  EXPECT_EQ(ok("print_settings")["printer_name"], "Kitchen");
  // list_printers answers the service's list and its default as given.
  printer_->set_printers(PrinterList{{"A", "B"}, std::string("B")});
  EXPECT_EQ(ok("list_printers"), (json{{"printers", {"A", "B"}}, {"default", "B"}}));
}

// A saved printer the print service does not know gives way to its default destination, and
// the answer names both; a known printer, or a service without a default, prints on the saved
// name and answers null.
TEST_F(CommandTableTest, AnUnknownPrinterGivesWayToTheDefaultDestinationAndSaysSo) {
  const json image = json(std::vector<int>(96, 0xAA));
  const json raster = {{"widthBytes", 48}, {"height", 2}, {"data", image}, {"copies", 1}};
  struct Case {
    const char* saved;
    PrinterList service;
    const char* printed_on;
    json answer;
  };
  // With POS-80 saved and {Kitchen, Bar} known, the print goes to the default Kitchen and the
  // answer names both; a known Bar, or a service without a default, prints on the saved name even
  // when that name is absent from the list.
  const std::vector<Case> cases = {
      {"POS-80", PrinterList{{"Kitchen", "Bar"}, std::string("Kitchen")}, "Kitchen",
       json{{"fallback_printer", "Kitchen"}, {"unknown_printer", "POS-80"}}},
      {"Bar", PrinterList{{"Kitchen", "Bar"}, std::string("Kitchen")}, "Bar", json(nullptr)},
      {"POS-80", PrinterList{{"Kitchen"}, std::nullopt}, "POS-80", json(nullptr)},
      {"POS-80", PrinterList{{}, std::nullopt}, "POS-80", json(nullptr)},
  };
  // Each round saves a name, swaps the service's list and prints once; the count must grow by
  // exactly one.
  for (const Case& c : cases) {
    ok("set_printer_name", {{"name", c.saved}});
    printer_->set_printers(c.service);
    const std::size_t before = printer_->document_count();
    EXPECT_EQ(ok("print_raster", raster), c.answer) << c.saved;
    const auto printed = printer_->documents();
    ASSERT_EQ(printed.size(), before + 1) << c.saved;
    EXPECT_EQ(printed.back().printer, c.printed_on) << c.saved;
  }

  // The text receipt of a document goes the same way.
  login();
  const json menu = ok("menu");
  ASSERT_FALSE(menu.empty());
  const json line = {{"name", menu[0]["name"]}, {"qty", 1}, {"unit_price", 0}, {"discount", 0}};
  const json order = ok("create_order", {{"table", "1"}, {"items", {line}}, {"note", ""}});
  // The same fallback: POS-80 saved, only Kitchen known and the default.
  ok("set_printer_name", {{"name", "POS-80"}});
  printer_->set_printers(PrinterList{{"Kitchen"}, std::string("Kitchen")});
  EXPECT_EQ(ok("print_receipt", {{"clientUuid", order["client_uuid"]}}),
            (json{{"fallback_printer", "Kitchen"}, {"unknown_printer", "POS-80"}}));
  EXPECT_EQ(printer_->documents().back().printer, "Kitchen");
}

TEST_F(CommandTableTest, BackupsGoToTheChosenFolderAndAreChecked) {
  const auto folder = dir_ / "backups here";
  // A blank directory is a validation error; the chosen folder is answered as not default and read
  // back unchanged.
  EXPECT_EQ(rejected("set_backup_directory", {{"directory", "  "}})["code"], "validation");
  const json chosen = ok("set_backup_directory", {{"directory", folder.string()}});
  EXPECT_EQ(chosen, (json{{"path", folder.string()}, {"is_default", false}}));
  EXPECT_EQ(ok("backup_directory"), chosen);
  // The backup is written into the chosen folder and passes its integrity check.
  const json info = ok("create_backup");
  EXPECT_EQ(info["integrity"], "ok");
  EXPECT_EQ(info["directory"], folder.string());
  EXPECT_TRUE(std::filesystem::exists(folder / info["file_name"].get<std::string>()));
  // Opening the folder goes to the RecordingFolderOpener, which records the chosen folder instead
  // of starting a file manager.
  EXPECT_EQ(ok("open_backup_folder"), json(nullptr));
  ASSERT_FALSE(opener_->opened.empty());
  EXPECT_EQ(opener_->opened.back(), folder);
}

TEST_F(CommandTableTest, ThePanelRelayHandsOnTheBodyAsGiven) {
  login();
  // Without "body", with null and with {}: only the last hands on a body.
  for (int round = 0; round < 3; ++round) {
    // method is sent in lower case and relayed as POST.
    json args = {{"method", "post"}, {"path", "/orders"}};
    if (round == 1) args["body"] = nullptr;
    if (round == 2) args["body"] = json::object();
    const json echo = ok("panel_request", args);
    EXPECT_EQ(echo["method"], "POST");
    // An absent body and a null body are relayed alike as null; only {} is handed on as a body.
    EXPECT_EQ(echo["body"], round == 2 ? json::object() : json(nullptr)) << args;
  }
  // panel_bootstrap reports online with its controls as an array.
  const json bootstrap = ok("panel_bootstrap");
  EXPECT_EQ(bootstrap["online"], true);
  EXPECT_TRUE(bootstrap["controls"].is_array());
  // The backup requests post the body null and hand on the server's answer as it came.
  const json status = ok("backup_status");
  EXPECT_EQ(status["quota"], (json{{"unlimited", false}, {"remaining", 3}, {"limit", 3}}));
  const auto posted = server_->requests_to(ts::Endpoint::panel);
  ASSERT_FALSE(posted.empty());
  EXPECT_EQ(posted.back().request.method, "POST");
  EXPECT_EQ(posted.back().request.path(), "/api/v1/pos/panel/cafe/backup/status");
  EXPECT_EQ(posted.back().request.body, "null");
  // Locked, the backup requests still answer, but the panel relay is refused as unauthorized.
  ok("lock");
  // The backup requests need no unlocked cashier; the panel does.
  EXPECT_EQ(ok("server_snapshot")["quota"]["remaining"], 2);
  EXPECT_EQ(rejected("panel_request", {{"method", "GET"}, {"path", "/orders"}})["code"],
            "unauthorized");
}

}  // namespace
}  // namespace zelkor::app_test

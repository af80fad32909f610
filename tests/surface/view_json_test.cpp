// The view records as the front end receives them: members in declaration order, every member
// present, absent values as null, texts escaped only where JSON requires, and stored text that
// is not UTF-8 refused instead of written.
#include "surface/view_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace zelkor {
namespace {

using ordered = nlohmann::ordered_json;

// Serializes one record. On failure it records a test failure showing the error payload and
// returns an empty string, so the caller's own comparison fails as well and the test keeps
// running.
std::string written(const auto& record) {
  auto text = view_json(record);
  EXPECT_TRUE(text) << (text ? "" : text.error().payload());
  return text ? *text : std::string();
}

// Parses with ordered_json because it keeps members in text order. A plain nlohmann::json object
// would sort them by key and hide the declaration order these tests check.
std::vector<std::string> keys_of(const std::string& text) {
  std::vector<std::string> keys;
  const ordered parsed = ordered::parse(text);
  for (const auto& [key, value] : parsed.items()) keys.push_back(key);
  return keys;
}

// Only four members are set, so the expected text shows every other member at its default: counts
// 0, flags false, optionals null, business_name an empty string and warnings an empty array.
// offline_blocked stays false even though state is offline_blocked, so the writer does not derive
// that flag from the state.
TEST(ViewRecords, LockedStatusWritesEveryMemberWithNulls) {
  StatusView status;
  status.state = SyncState::offline_blocked;
  status.state_label = "مسدود";
  status.red = true;
  status.server_now = "۱۴۰۳/۱۲/۱۱ ۱۳:۳۰";
  EXPECT_EQ(written(status),
            R"({"state":"offline_blocked","state_label":"مسدود","red":true,)"
            R"("pending_operations":0,"conflicts":0,"unlocked":false,"current_user":null,)"
            R"("business_id":null,"device_uuid":null,"last_sync_at":null,)"
            R"("server_now":"۱۴۰۳/۱۲/۱۱ ۱۳:۳۰","lease":null,"offline_blocked":false,)"
            R"("update_required":false,"min_app_version":null,"deadline_label":null,)"
            R"("business_name":"","warnings":[],"run":null})");
  // A sync run's answer says what it did with what it pushed.
  status.run = SyncRunView{3, 1, 2};
  // run is the last member, so the match ends by closing two objects. The aggregate's three
  // numbers come out as sent, refused and conflicts.
  EXPECT_NE(written(status).find(R"("run":{"sent":3,"refused":1,"conflicts":2}})"),
            std::string::npos);
}

TEST(ViewRecords, NestedRecordsAndListsKeepTheirOrder) {
  StatusView status;
  status.state = SyncState::sync_conflict;
  // This is the largest 64-bit unsigned value. Reading it back below as std::uint64_t checks that
  // it is written exactly, neither rounded through a double nor wrapped negative.
  status.pending_operations = 18446744073709551615u;
  status.unlocked = true;
  status.current_user = CurrentUser{7, "Ali"};
  status.business_id = -1;
  status.lease = LeaseView{"food_full", {"order.create", "menu.price"}, "a", "b"};
  status.warnings = {{"danger", "c1", "t1"}, {"warning", "c2", "t2"}};
  DeviceBootstrap bootstrap{"dev-1", status, {{7, "Ali", true}, {8, "Sara", false}}, "POS-80"};
  const std::string text = written(bootstrap);
  // The top-level order is checked first. Nested records are then compared by dumping them from
  // the ordered parse, which keeps their member order.
  EXPECT_EQ(keys_of(text),
            (std::vector<std::string>{"device_uuid", "status", "cashiers", "printer_name"}));
  const ordered parsed = ordered::parse(text);
  EXPECT_EQ(parsed["status"]["state"], "sync_conflict");
  EXPECT_EQ(parsed["status"]["pending_operations"].get<std::uint64_t>(), 18446744073709551615u);
  EXPECT_EQ(parsed["status"]["current_user"].dump(), R"({"user_id":7,"user_name":"Ali"})");
  EXPECT_EQ(parsed["status"]["lease"].dump(),
            R"({"profile":"food_full","allowlist":["order.create","menu.price"],)"
            R"("offline_until":"a","lease_expires_at":"b"})");
  EXPECT_EQ(
      parsed["status"]["warnings"].dump(),
      R"([{"level":"danger","code":"c1","text":"t1"},{"level":"warning","code":"c2","text":"t2"}])");
  EXPECT_EQ(
      parsed["cashiers"].dump(),
      R"([{"user_id":7,"user_name":"Ali","locked":true},{"user_id":8,"user_name":"Sara","locked":false}])");
}

TEST(ViewRecords, DocumentPayloadIsOneEscapedString) {
  LocalDocument document;
  document.client_uuid = "u-1";
  document.business_id = 42;
  document.device_id = "dev-1";
  document.user_id = 7;
  document.kind = DocumentKind::order;
  document.local_number = "ORD-dev-000001";
  // The raw string holds a backslash followed by n, not a newline.
  document.payload = R"({"note":"line\nbreak","table":"۵"})";
  document.total = 12000;
  document.server_id = 99;
  document.local_date = "2025-03-01";
  document.created_at = "2025-03-01T10:00:00Z";
  // The payload comes out as one JSON string, not a nested object: its quotes become \" and its
  // backslash becomes \\, while the non-ASCII digit is left unescaped. base_version was never set,
  // so it is null, and state shows its default, pending.
  EXPECT_EQ(written(document),
            R"({"client_uuid":"u-1","business_id":42,"device_id":"dev-1","user_id":7,)"
            R"("kind":"order","local_number":"ORD-dev-000001",)"
            R"("payload":"{\"note\":\"line\\nbreak\",\"table\":\"۵\"}","total":12000,)"
            R"("base_version":null,"server_id":99,"state":"pending","local_date":"2025-03-01",)"
            R"("created_at":"2025-03-01T10:00:00Z"})");
}

TEST(ViewRecords, RealsAndControlCharacters) {
  const double inf = std::numeric_limits<double>::infinity();
  // Whole numbers keep ".0" so they read as reals, and 0.1 is written in its shortest form.
  // Infinities and NaN become null because JSON cannot spell them.
  const std::vector<std::pair<double, std::string>> cases = {
      {2.0, "2.0"},  {1.5, "1.5"},   {0.1, "0.1"},          {-0.25, "-0.25"},
      {inf, "null"}, {-inf, "null"}, {std::nan(""), "null"}};
  for (const auto& [qty, text] : cases) {
    DocumentLineView line;
    line.qty = qty;
    const std::string json = written(line);
    // The match needs a comma after the number, which holds because qty_label follows qty.
    EXPECT_NE(json.find(R"("qty":)" + text + ","), std::string::npos) << json;
  }
  AuditEntryView entry{"e\x01\x1f\x7f", "tab\there", "quote\" back\\slash", "/"};
  EXPECT_EQ(written(entry),
            "{\"event\":\"e\\u0001\\u001f\x7f\",\"event_label\":\"tab\\there\","
            "\"detail\":\"quote\\\" back\\\\slash\",\"time_label\":\"/\"}");
}

// The writer answers with an internal error naming the member, rather than throwing or writing the
// bytes.
TEST(ViewRecords, TextThatIsNotUtf8IsAnInternalErrorNotACrash) {
  MenuItem item;
  item.name = "ok";
  item.category = "bad \xC3\x28 bytes";
  auto text = view_json(std::vector<MenuItem>{item});
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().kind(), ErrorKind::internal);
  EXPECT_NE(text.error().payload().find("category"), std::string::npos);
}

TEST(ViewRecords, EveryRecordListsItsMembersInOrder) {
  EXPECT_EQ(written(std::vector<MenuItem>{}), "[]");
  EXPECT_EQ(
      written(std::vector<MenuItem>{{3, "چای", "نوشیدنی", 15000, false, "v2"}}),
      R"([{"id":3,"name":"چای","category":"نوشیدنی","price":15000,"is_active":false,"version":"v2"}])");
  EXPECT_EQ(written(BackupDirectory{"/home/a", true}), R"({"path":"/home/a","is_default":true})");
  EXPECT_EQ(
      written(BackupInfo{"pos-x.sqlite3", 3, 1, "ok", "/b"}),
      R"({"file_name":"pos-x.sqlite3","documents":3,"pending":1,"integrity":"ok","directory":"/b"})");
  // attempts is the largest 32-bit unsigned value and is written as a plain number. An empty
  // message stays an empty string.
  EXPECT_EQ(written(std::vector<SyncIssue>{{"u", "order.create", "k", "failed", "s", "",
                                            4294967295u, "c", "upper", "sub", "now"}}),
            R"([{"client_uuid":"u","kind":"order.create","kind_label":"k","status":"failed",)"
            R"("status_label":"s","message":"","attempts":4294967295,"created_at_label":"c",)"
            R"("detail":"upper","subject":"sub","now_holds":"now"}])");

  // One default document holding one default line is enough to reach the nested records, whose key
  // order is then checked level by level.
  DailyReport daily;
  daily.documents.push_back(DocumentSummary{});
  daily.documents[0].lines.push_back(DocumentLineView{});
  const ordered day = ordered::parse(written(daily));
  EXPECT_EQ(keys_of(day.dump()),
            (std::vector<std::string>{"date_label", "invoice_count", "invoice_total",
                                      "invoice_total_label", "expense_count", "expense_total",
                                      "expense_total_label", "offline_amount_label", "documents",
                                      "charged_note"}));
  EXPECT_EQ(keys_of(day["documents"][0].dump()),
            (std::vector<std::string>{
                "client_uuid",   "local_number", "kind",          "table_number",
                "total_label",   "state",        "time_label",    "server_id",
                "status",        "status_label", "settled",       "pending_settlement",
                "edit_refused",  "lines",        "revision",      "charged_note",
                "total",         "server_note",  "lines_missing", "stuck_note",
                "keep_question", "ended_note"}));
  EXPECT_TRUE(day["documents"][0]["table_number"].is_null());
  // A default line writes qty as the real 0.0, the other numbers as 0 and its texts as empty
  // strings.
  EXPECT_EQ(
      day["documents"][0]["lines"][0].dump(),
      R"({"menu_item_id":null,"name":"","qty":0.0,"qty_label":"","price":0,"price_label":"","discount":0})");

  OfflineReport report;
  report.audits.push_back(AuditEntryView{});
  EXPECT_EQ(keys_of(written(report)),
            (std::vector<std::string>{"documents_total", "documents_amount_label", "orders_total",
                                      "invoices_total", "expenses_total", "documents_pending",
                                      "documents_synced", "documents_failed", "documents_conflict",
                                      "menu_changes_total", "menu_changes_pending", "audits",
                                      "charged_note"}));

  InvoiceResult invoice;
  invoice.receipt.local_number = "INV-1";
  const std::string text = written(invoice);
  EXPECT_EQ(keys_of(text), (std::vector<std::string>{"document", "receipt"}));
  // The receipt inside the result must dump to exactly the text printable_receipt_json gives for
  // the same receipt.
  EXPECT_EQ(ordered::parse(text)["receipt"].dump(), printable_receipt_json(invoice.receipt));
}

}  // namespace
}  // namespace zelkor

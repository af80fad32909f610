#include "service/audit_labels.h"

#include <gtest/gtest.h>

#include <string>

namespace zelkor {
namespace {

TEST(AuditEventLabelTest, NamedEventsMatchExactlyAndOthersAreGeneric) {
  EXPECT_EQ(audit_event_label("offline_invoice"), "فاکتور آفلاین");
  EXPECT_EQ(audit_event_label("menu.price"), "تغییر قیمت منو");
  EXPECT_EQ(audit_event_label("offline_order_settle"), "تسویهٔ سفارش آفلاین");
  // The clock warning keeps its zero-width non-joiner between the two halves of the compound.
  EXPECT_EQ(audit_event_label("clock_backwards"), "هشدار عقب\u200cرفت ساعت");
  EXPECT_EQ(audit_event_label("printer_changed"), "تغییر چاپگر");
  // Every event the register writes has a label of its own: none reads only "رخداد".
  EXPECT_EQ(audit_event_label("backup_created"), "پشتیبان محلی");
  EXPECT_EQ(audit_event_label("print_settings_changed"), "تغییر تنظیمات چاپ");
  for (const char* other : {"Sync", "sync ", ""}) {
    EXPECT_EQ(audit_event_label(other), "رخداد") << other;
  }
}

struct DetailCase {
  const char* payload;
  std::string detail;
};

TEST(AuditDetailTextTest, FirstApplicableRuleDecides) {
  const DetailCase cases[] = {
      {"not json", ""},
      {"{}", ""},
      {"[1,2]", ""},
      // A document reference: the first eight characters as written, isolated left to right so
      // the amount keeps its place after it, then the amount.
      {R"({"client_uuid":"3fa85f64-5717-4562-b3fc-2c963f66afa6","total":5000})",
       "\u20663fa85f64\u2069 \u00b7 ۵,۰۰۰ تومان"},
      {R"({"client_uuid":"c1b52dbe-0000","total":340000})",
       "\u2066c1b52dbe\u2069 \u00b7 ۳۴۰,۰۰۰ تومان"},
      // local_uuid is preferred, and amount is used when there is no total.
      {R"({"amount":250,"client_uuid":"aaaaaaaa-x","local_uuid":"12345678-y"})",
       "\u206612345678\u2069 \u00b7 ۲۵۰ تومان"},
      // A local_uuid that is present but not text does not fall back to client_uuid.
      {R"({"client_uuid":"aaaaaaaa","local_uuid":7,"total":10})", "۱۰ تومان"},
      {R"({"client_uuid":"","total":-300})", "-۳۰۰ تومان"},
      // A total that is not a whole number blocks the amount even when amount is numeric.
      // Codes read by their Persian labels; a name, or a code without a label, as stored.
      {R"({"amount":5,"total":"5","method":"cash"})", "نقدی"},
      {R"({"method":"card"})", "کارت"},
      {R"({"method":"transfer"})", "انتقال"},
      {R"({"total":2.0,"status":"ready"})", "آماده"},
      {R"({"status":"preparing"})", "در حال آماده\u200cسازی"},
      {R"({"status":"awaiting_settlement"})", "در انتظار تسویه"},
      {R"({"status":"on_hold"})", "on_hold"},
      {R"({"status":"  ","name":"x","method":"card"})", "x"},
      {R"({"name":"card"})", "card"},
      {R"({"profile":" food_full "})", "پروفایل کامل خوراک"},
      {R"({"profile":"universal_min"})", "پروفایل فروش ساده"},
      {R"({"client_uuid":"u","item_id":42})", "آیتم ۴۲"},
      {R"({"failures":3,"locked":false})", "تلاش ناموفق: ۳"},
      {R"({"failures":2,"locked":false,"user_name":"سارا"})", "\u2068سارا\u2069 · تلاش ناموفق: ۲"},
      {R"({"failures":1,"user_name":" "})", "تلاش ناموفق: ۱"},
      {R"({"item_id":1.5,"failures":"2"})", ""},
      {R"({"total":9223372036854775808})", ""},
  };
  for (const DetailCase& c : cases) {
    EXPECT_EQ(audit_detail_text(c.payload), c.detail) << c.payload;
  }
}

// A row names a document by its local number and a menu item by its name while the register
// holds them, as the ledger and the menu show them; by the uuid's head or the id otherwise.
TEST(AuditDetailTextTest, ReferencesReadAsTheCashierKnowsThem) {
  const AuditReferences references{
      {{42, "چای"}, {43, "Latte"}, {44, "  "}},
      {{"3fa85f64-5717-4562-b3fc-2c963f66afa6", "INV-54e57cca-000001"}}};
  const DetailCase cases[] = {
      {R"({"client_uuid":"3fa85f64-5717-4562-b3fc-2c963f66afa6","total":5000})",
       "\u2066INV-54e57cca-000001\u2069 \u00b7 ۵,۰۰۰ تومان"},
      {R"({"local_uuid":"3fa85f64-5717-4562-b3fc-2c963f66afa6","total":0})",
       "\u2066INV-54e57cca-000001\u2069 \u00b7 ۰ تومان"},
      {R"({"client_uuid":"c1b52dbe-0000","total":10})", "\u2066c1b52dbe\u2069 \u00b7 ۱۰ تومان"},
      {R"({"client_uuid":"u","item_id":42})", "آیتم \u2068چای\u2069"},
      {R"({"client_uuid":"u","item_id":43})", "آیتم \u2068Latte\u2069"},
      {R"({"client_uuid":"u","item_id":44})", "آیتم ۴۴"},
      {R"({"client_uuid":"u","item_id":45})", "آیتم ۴۵"},
  };
  for (const DetailCase& c : cases) {
    EXPECT_EQ(audit_detail_text(c.payload, references), c.detail) << c.payload;
  }
  EXPECT_EQ(audit_document_reference(R"({"client_uuid":"a","local_uuid":"b"})"), "b");
  EXPECT_EQ(audit_document_reference(R"({"client_uuid":""})"), std::nullopt);
}

}  // namespace
}  // namespace zelkor

/*
 * Writes a PrintableReceipt, its lines and its charges as compact JSON text through one writer
 * setup, reads charges back from a JSON value, and moves a receipt into a ReceiptText. Each writer
 * function emits members in the order of its out.member calls, and printable_receipt_value
 * reparses the receipt text into an ordered value, so that order reaches callers unchanged. Lines
 * and charges share write_line and write_charges with the receipt, so their standalone texts match
 * the nested ones member for member.
 */
#include "printing/printable_receipt.h"

#include <utility>

#include "core/json_read.h"
#include "core/json_writer.h"

namespace zelkor {
namespace {

using json = nlohmann::json;

// The receipt's reals keep their shortest form (exponents such as 1e+20 included) and a text
// that is not valid UTF-8 is written with U+FFFD rather than refused, so a receipt always prints.
JsonWriter receipt_writer() {
  // Each of the three public writers builds a fresh writer, so no state passes between calls.
  return JsonWriter(JsonWriter::BadText::replace, JsonWriter::RealForm::shortest);
}

void write_line(JsonWriter& out, const PrintableLine& line) {
  out.begin_object();
  // qty is the one real member of a line; unit_price and discount are written as integers.
  out.member("name", [&] { out.text(line.name); });
  out.member("qty", [&] { out.real(line.qty); });
  out.member("unit_price", [&] { out.integer(line.unit_price); });
  out.member("discount", [&] { out.integer(line.discount); });
  out.end_object();
}

void write_charges(JsonWriter& out, const PrintableCharges& c) {
  out.begin_object();
  out.member("subtotal", [&] { out.integer(c.subtotal); });
  // The two percentages are reals in the shortest form, e.g. 7.5 stays 7.5; the amounts are
  // integers.
  out.member("service_fee_percent", [&] { out.real(c.service_fee_percent); });
  out.member("service_fee_amount", [&] { out.integer(c.service_fee_amount); });
  out.member("discount_amount", [&] { out.integer(c.discount_amount); });
  out.member("tax_percent", [&] { out.real(c.tax_percent); });
  out.member("tax_amount", [&] { out.integer(c.tax_amount); });
  out.member("total", [&] { out.integer(c.total); });
  out.end_object();
}

// The charges as an object by member name or an array by position; every member optional.
const RecordReader<PrintableCharges>& charges_reader() {
  namespace jr = json_read;
  using C = PrintableCharges;
  // Built once on first use; the function-local static makes that thread-safe, and every later
  // call reuses it.
  static const auto reader =
      RecordReader<C>("PrintableCharges")
          .with_default("subtotal", &C::subtotal, jr::i64)
          .with_default("service_fee_percent", &C::service_fee_percent, jr::f64)
          .with_default("service_fee_amount", &C::service_fee_amount, jr::i64)
          .with_default("discount_amount", &C::discount_amount, jr::i64)
          .with_default("tax_percent", &C::tax_percent, jr::f64)
          .with_default("tax_amount", &C::tax_amount, jr::i64)
          .with_default("total", &C::total, jr::i64);
  return reader;
}

}  // namespace

// Gives the same shortest real text the receipt writer uses for qty and the percentages.
std::string json_real_text(double value) { return shortest_real_text(value); }

std::string printable_line_json(const PrintableLine& line) {
  JsonWriter out = receipt_writer();
  write_line(out, line);
  // take() is called on an rvalue, so the text is moved out and the writer is not used again.
  return std::move(out).take();
}

std::string printable_charges_json(const PrintableCharges& charges) {
  JsonWriter out = receipt_writer();
  write_charges(out, charges);
  return std::move(out).take();
}

std::string printable_receipt_json(const PrintableReceipt& r) {
  JsonWriter out = receipt_writer();
  out.begin_object();
  out.member("local_number", [&] { out.text(r.local_number); });
  out.member("title", [&] { out.text(r.title); });
  out.member("business_name", [&] { out.text(r.business_name); });
  out.member("cashier_name", [&] { out.text(r.cashier_name); });
  out.member("issued_at_local", [&] { out.text(r.issued_at_local); });
  out.member("items", [&] {
    out.begin_array();
    for (const PrintableLine& line : r.items) write_line(out, line);
    out.end_array();
  });
  out.member("pending_sync", [&] { out.boolean(r.pending_sync); });
  out.member("server_id", [&] { out.optional_integer(r.server_id); });
  out.member("charges", [&] {
    // Missing charges are written as an explicit null, so the member is always present.
    if (r.charges) {
      write_charges(out, *r.charges);
    } else {
      out.null();
    }
  });
  out.member("table_number", [&] { out.text(r.table_number); });
  out.member("customer_phone", [&] { out.text(r.customer_phone); });
  out.member("delivery_code", [&] { out.text(r.delivery_code); });
  out.member("pager_number", [&] { out.text(r.pager_number); });
  out.member("is_takeaway", [&] { out.boolean(r.is_takeaway); });
  out.member("charged_note", [&] { out.text(r.charged_note); });
  out.member("total", [&] { out.integer(r.total); });
  out.member("total_note", [&] { out.text(r.total_note); });
  out.end_object();
  return std::move(out).take();
}

nlohmann::ordered_json printable_receipt_value(const PrintableReceipt& receipt) {
  // ordered_json keeps the members in the writer's order, where a plain json would sort them.
  return nlohmann::ordered_json::parse(printable_receipt_json(receipt));
}

std::optional<PrintableCharges> printable_charges_from_value(const json& value) {
  ReadResult<PrintableCharges> charges = charges_reader().read(value);
  // A value the reader refuses gives no charges at all, never partly filled ones.
  if (!charges) return std::nullopt;
  return std::move(*charges);
}

// The receipt arrives by value, so its texts and item vector are moved rather than copied; only
// the members assigned below carry over.
ReceiptText to_receipt_text(PrintableReceipt receipt) {
  ReceiptText text;
  text.local_number = std::move(receipt.local_number);
  text.title = std::move(receipt.title);
  text.business_name = std::move(receipt.business_name);
  text.cashier_name = std::move(receipt.cashier_name);
  text.issued_at_local = std::move(receipt.issued_at_local);
  text.items = std::move(receipt.items);
  text.pending_sync = receipt.pending_sync;
  text.server_id = receipt.server_id;
  // The optional charges and the plain flags and id are copied.
  text.charges = receipt.charges;
  text.charged_note = std::move(receipt.charged_note);
  text.total_note = std::move(receipt.total_note);
  return text;
}

}  // namespace zelkor

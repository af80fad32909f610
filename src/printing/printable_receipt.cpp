#include "printing/printable_receipt.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "core/json_read.h"
#include "core/json_text.h"

namespace zelkor {
namespace {

using json = nlohmann::json;

void append_text(std::string& out, const std::string& text) {
  out += write_json_text_replacing(json(text));
}

void append_member(std::string& out, const char* name) {
  if (out.back() != '{') out += ',';
  out += '"';
  out += name;
  out += "\":";
}

// The charges as an object by member name or an array by position; every member optional.
const RecordReader<PrintableCharges>& charges_reader() {
  namespace jr = json_read;
  using C = PrintableCharges;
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

std::string json_real_text(double value) {
  if (!std::isfinite(value)) return "null";
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

std::string printable_line_json(const PrintableLine& line) {
  std::string out = "{";
  append_member(out, "name");
  append_text(out, line.name);
  append_member(out, "qty");
  out += json_real_text(line.qty);
  append_member(out, "unit_price");
  out += std::to_string(line.unit_price);
  append_member(out, "discount");
  out += std::to_string(line.discount);
  return out + "}";
}

std::string printable_charges_json(const PrintableCharges& c) {
  std::string out = "{";
  append_member(out, "subtotal");
  out += std::to_string(c.subtotal);
  append_member(out, "service_fee_percent");
  out += json_real_text(c.service_fee_percent);
  append_member(out, "service_fee_amount");
  out += std::to_string(c.service_fee_amount);
  append_member(out, "discount_amount");
  out += std::to_string(c.discount_amount);
  append_member(out, "tax_percent");
  out += json_real_text(c.tax_percent);
  append_member(out, "tax_amount");
  out += std::to_string(c.tax_amount);
  append_member(out, "total");
  out += std::to_string(c.total);
  return out + "}";
}

// The receipt's own member-by-member writing is an intentional twin of the surface's ordered
// record writer (ViewJsonWriter): the printing layer sits below the surface, a receipt's reals
// keep their shortest std::to_chars form (exponents such as 1e+20 included) and a text that is
// not valid UTF-8 is written with U+FFFD rather than refused, so a receipt always prints.
std::string printable_receipt_json(const PrintableReceipt& r) {
  std::string out = "{";
  const auto text = [&](const char* name, const std::string& value) {
    append_member(out, name);
    append_text(out, value);
  };
  text("local_number", r.local_number);
  text("title", r.title);
  text("business_name", r.business_name);
  text("cashier_name", r.cashier_name);
  text("issued_at_local", r.issued_at_local);
  append_member(out, "items");
  out += '[';
  for (std::size_t i = 0; i < r.items.size(); ++i) {
    if (i > 0) out += ',';
    out += printable_line_json(r.items[i]);
  }
  out += ']';
  append_member(out, "pending_sync");
  out += r.pending_sync ? "true" : "false";
  append_member(out, "server_id");
  out += r.server_id ? std::to_string(*r.server_id) : "null";
  append_member(out, "charges");
  out += r.charges ? printable_charges_json(*r.charges) : "null";
  text("table_number", r.table_number);
  text("customer_phone", r.customer_phone);
  text("delivery_code", r.delivery_code);
  text("pager_number", r.pager_number);
  append_member(out, "is_takeaway");
  out += r.is_takeaway ? "true" : "false";
  return out + "}";
}

nlohmann::ordered_json printable_receipt_value(const PrintableReceipt& receipt) {
  return nlohmann::ordered_json::parse(printable_receipt_json(receipt));
}

std::optional<PrintableCharges> printable_charges_from_value(const json& value) {
  ReadResult<PrintableCharges> charges = charges_reader().read(value);
  if (!charges) return std::nullopt;
  return std::move(*charges);
}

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
  text.charges = receipt.charges;
  return text;
}

}  // namespace zelkor

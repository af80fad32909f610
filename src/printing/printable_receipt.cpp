#include "printing/printable_receipt.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace zelkor {
namespace {

using json = nlohmann::json;

void append_text(std::string& out, const std::string& text) {
  out += json(text).dump(-1, ' ', false, json::error_handler_t::replace);
}

void append_member(std::string& out, const char* name) {
  if (out.back() != '{') out += ',';
  out += '"';
  out += name;
  out += "\":";
}

std::optional<std::int64_t> as_int64(const json& value) {
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
  if (value.is_number_unsigned()) {
    const auto v = value.get<std::uint64_t>();
    if (v <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return static_cast<std::int64_t>(v);
    }
  }
  return std::nullopt;
}

// Sets field `index` (table order) from `value`; false when the value's type is refused.
bool set_charge(PrintableCharges& c, std::size_t index, const json& value) {
  if (index == 1 || index == 4) {
    if (!value.is_number()) return false;
    (index == 1 ? c.service_fee_percent : c.tax_percent) = value.get<double>();
    return true;
  }
  const auto v = as_int64(value);
  if (!v) return false;
  std::int64_t* const fields[] = {
      &c.subtotal,   nullptr, &c.service_fee_amount, &c.discount_amount, nullptr,
      &c.tax_amount, &c.total};
  *fields[index] = *v;
  return true;
}

constexpr std::array<const char*, 7> kChargeNames = {"subtotal",
                                                     "service_fee_percent",
                                                     "service_fee_amount",
                                                     "discount_amount",
                                                     "tax_percent",
                                                     "tax_amount",
                                                     "total"};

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
  PrintableCharges charges;
  if (value.is_object()) {
    for (std::size_t i = 0; i < kChargeNames.size(); ++i) {
      const auto it = value.find(kChargeNames[i]);
      if (it != value.end() && !set_charge(charges, i, *it)) return std::nullopt;
    }
    return charges;
  }
  if (value.is_array()) {
    if (value.size() > kChargeNames.size()) return std::nullopt;
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (!set_charge(charges, i, value[i])) return std::nullopt;
    }
    return charges;
  }
  return std::nullopt;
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

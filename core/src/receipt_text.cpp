#include "core/receipt_text.h"

#include <cmath>
#include <limits>

#include "core/core_texts.h"
#include "core/raster_job.h"

namespace zelkor {
namespace {

using namespace std::string_view_literals;
using Int = std::int64_t;
constexpr Int kIntMax = std::numeric_limits<Int>::max();
constexpr Int kIntMin = std::numeric_limits<Int>::min();

// Printer commands hold NUL bytes, hence the sv literals.
constexpr std::string_view kInitialise = "\x1B\x40"sv;
constexpr std::string_view kCentre = "\x1B\x61\x01"sv;
constexpr std::string_view kLeft = "\x1B\x61\x00"sv;
constexpr std::string_view kBoldOn = "\x1B\x45\x01"sv;
constexpr std::string_view kBoldOff = "\x1B\x45\x00"sv;
constexpr std::string_view kCutAndDrawer = "\x1D\x56\x00\x1B\x70\x00\x19\xFA"sv;
constexpr std::string_view kRule = "--------------------------------";

Int saturating_add(Int a, Int b) {
  Int out = 0;
  if (__builtin_add_overflow(a, b, &out)) return b > 0 ? kIntMax : kIntMin;
  return out;
}

Int saturating_sub(Int a, Int b) {
  Int out = 0;
  if (__builtin_sub_overflow(a, b, &out)) return b < 0 ? kIntMax : kIntMin;
  return out;
}

// Collects the receipt into one buffer; `text` drops C0 controls and DEL from record texts.
class ReceiptWriter {
 public:
  ReceiptWriter() { out_.reserve(1024); }

  void raw(std::string_view bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }

  void text(std::string_view value) {
    for (const char c : value) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || byte == 0x7F) continue;
      out_.push_back(byte);
    }
  }

  void number(Int value) { raw(std::to_string(value)); }
  void end_line() { out_.push_back(0x0A); }

  void amount_line(std::string_view label, Int amount) {
    raw(label);
    number(amount);
    raw(kReceiptTomanSuffix);
    end_line();
  }

  void percent_line(std::string_view open, double percent, Int amount) {
    raw(open);
    raw(format_receipt_decimal(percent));
    raw(kReceiptPercentClose);
    number(amount);
    raw(kReceiptTomanSuffix);
    end_line();
  }

  std::vector<std::uint8_t> take() { return std::move(out_); }

 private:
  std::vector<std::uint8_t> out_;
};

}  // namespace

Int receipt_line_amount(const PrintableLine& line) {
  const double product = std::round(static_cast<double>(line.unit_price) * line.qty);
  Int rounded = 0;
  if (std::isnan(product)) {
    rounded = 0;
  } else if (product >= 0x1p63) {
    rounded = kIntMax;
  } else if (product < -0x1p63) {
    rounded = kIntMin;
  } else {
    rounded = static_cast<Int>(product);
  }
  const Int amount = saturating_sub(rounded, line.discount);
  return amount > 0 ? amount : 0;
}

std::vector<std::uint8_t> render_escpos_receipt(const ReceiptText& receipt) {
  ReceiptWriter w;
  w.raw(kInitialise);
  w.raw(kCentre);
  w.raw(kBoldOn);
  w.text(receipt.business_name);
  w.end_line();
  w.raw(kBoldOff);
  w.text(receipt.title);
  w.end_line();
  w.raw(kReceiptLocalNumberLabel);
  w.text(receipt.local_number);
  w.end_line();
  w.raw(kReceiptCashierLabel);
  w.text(receipt.cashier_name);
  w.end_line();
  w.text(receipt.issued_at_local);
  w.end_line();
  w.raw(kLeft);
  w.raw(kRule);
  w.end_line();

  Int sum = 0;
  for (const PrintableLine& item : receipt.items) {
    const Int amount = receipt_line_amount(item);
    sum = saturating_add(sum, amount);
    w.text(item.name);
    w.raw("  x");
    w.raw(format_receipt_decimal(item.qty));
    w.raw("  ");
    w.number(amount);
    w.end_line();
  }
  w.raw(kRule);
  w.end_line();

  if (receipt.charges) {
    const PrintableCharges& c = *receipt.charges;
    w.amount_line(kReceiptItemsTotalLabel, c.subtotal);
    if (c.service_fee_amount != 0 || c.service_fee_percent > 0) {
      w.percent_line(kReceiptServiceOpen, c.service_fee_percent, c.service_fee_amount);
    }
    if (c.discount_amount != 0) w.amount_line(kReceiptDiscountLabel, c.discount_amount);
    if (c.tax_amount != 0 || c.tax_percent > 0) {
      w.percent_line(kReceiptTaxOpen, c.tax_percent, c.tax_amount);
    }
    w.raw(kRule);
    w.end_line();
    w.raw(kBoldOn);
    w.amount_line(kReceiptGrandTotalLabel, c.total);
    w.raw(kBoldOff);
  } else {
    w.raw(kBoldOn);
    w.amount_line(kReceiptTotalLabel, sum);
    w.raw(kBoldOff);
  }

  if (receipt.pending_sync) {
    w.raw(kCentre);
    w.raw(kReceiptAwaitingSyncLine);
    w.end_line();
  }
  if (receipt.server_id) {
    w.raw(kReceiptServerNumberLabel);
    w.number(*receipt.server_id);
    w.end_line();
  }
  w.raw(kCentre);
  w.end_line();
  w.raw(kCutAndDrawer);
  return w.take();
}

}  // namespace zelkor

#include "core/receipt_text.h"

#include <limits>
#include <span>

#include "core/core_texts.h"
#include "core/line_amount.h"
#include "core/raster_job.h"
#include "core/text.h"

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
// The printer's line, in characters, and the narrowest name column worth keeping beside the
// numbers of an item; below it the name takes whole lines and the numbers a line of their own.
constexpr std::size_t kLineColumns = kRule.size();
constexpr std::size_t kMinNameColumns = 8;
constexpr char32_t kZeroWidthNonJoiner = 0x200C;

Int saturating_add(Int a, Int b) {
  Int out = 0;
  if (__builtin_add_overflow(a, b, &out)) return b > 0 ? kIntMax : kIntMin;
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

// Characters the printer draws without a column of their own: joiners, direction marks and
// isolates, the byte-order mark, and the combining marks (Arabic vowel signs among them).
bool takes_no_column(char32_t c) {
  return (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF || (c >= 0x0300 && c <= 0x036F) ||
         (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) || c == 0x0670 ||
         (c >= 0x06D6 && c <= 0x06ED);
}

// One character of a name: its bytes (a byte that starts no well-formed character stands for
// itself) and the columns it takes.
struct Glyph {
  std::string_view bytes;
  char32_t code = 0;
  std::size_t columns = 1;
};

std::vector<Glyph> glyphs_of(std::string_view text) {
  std::vector<Glyph> out;
  while (!text.empty()) {
    const auto c = decode_utf8(text);
    const std::size_t length = c ? c->length : 1;
    Glyph glyph{text.substr(0, length), c ? c->code : 0xFFFD, 1};
    if (c && takes_no_column(c->code)) glyph.columns = 0;
    out.push_back(glyph);
    text.remove_prefix(length);
  }
  return out;
}

std::size_t columns_of(std::span<const Glyph> glyphs) {
  std::size_t n = 0;
  for (const Glyph& g : glyphs) n += g.columns;
  return n;
}

std::string joined(std::span<const Glyph> glyphs) {
  std::string out;
  for (const Glyph& g : glyphs) out.append(g.bytes);
  return out;
}

// The text's lines, none wider than `width` columns: words go onto a line while they fit; a
// word wider than the column is cut, after its last zero-width non-joiner that fits when it has
// one (the seam of a compound), else at the column's edge. A cut never separates a character
// from the marks after it. `text` holds no control bytes.
std::vector<std::string> wrap_text(std::string_view text, std::size_t width) {
  const std::vector<Glyph> all = glyphs_of(text);
  if (columns_of(all) <= width) return {std::string(text)};
  std::vector<std::string> lines;
  std::vector<Glyph> line;
  std::size_t line_columns = 0;
  const auto flush = [&] {
    if (!line.empty()) lines.push_back(joined(line));
    line.clear();
    line_columns = 0;
  };
  std::size_t i = 0;
  while (i < all.size()) {
    if (is_unicode_white_space(all[i].code)) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < all.size() && !is_unicode_white_space(all[end].code)) ++end;
    std::span<const Glyph> word(all.data() + i, end - i);
    i = end;
    const std::size_t word_columns = columns_of(word);
    if (word_columns <= width) {
      if (!line.empty() && line_columns + 1 + word_columns > width) flush();
      if (!line.empty()) {
        line.push_back(Glyph{" ", U' ', 1});
        ++line_columns;
      }
      line.insert(line.end(), word.begin(), word.end());
      line_columns += word_columns;
      continue;
    }
    flush();
    while (columns_of(word) > width) {
      std::size_t cut = 0;
      std::size_t taken = 0;
      std::size_t seam = 0;
      while (cut < word.size() && taken + word[cut].columns <= width) {
        taken += word[cut].columns;
        ++cut;
        if (word[cut - 1].code == kZeroWidthNonJoiner) seam = cut;
      }
      while (cut < word.size() && word[cut].columns == 0) ++cut;  // marks stay with their letter
      if (seam > 0 && seam < cut) cut = seam;
      lines.push_back(joined(word.first(cut)));
      word = word.subspan(cut);
    }
    line.assign(word.begin(), word.end());
    line_columns = columns_of(word);
  }
  flush();
  if (lines.empty()) lines.emplace_back();
  return lines;
}

// The text without control bytes, as `ReceiptWriter::text` would print it.
std::string printable_text(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) continue;
    out.push_back(c);
  }
  return out;
}

// One item: the name in the column the numbers leave on a 32-character line, the quantity and
// the amount after its first line, the rest of the name on lines of its own. A name never runs
// on into the numbers, however long its words.
void write_item(ReceiptWriter& w, const PrintableLine& item, Int amount) {
  std::string numbers = "  x";
  numbers += format_receipt_decimal(item.qty);
  numbers += "  ";
  numbers += std::to_string(amount);
  const std::string name = printable_text(item.name);
  if (numbers.size() + kMinNameColumns > kLineColumns) {
    for (const std::string& line : wrap_text(name, kLineColumns)) {
      w.raw(line);
      w.end_line();
    }
    w.raw(numbers);
    w.end_line();
    return;
  }
  const std::vector<std::string> lines = wrap_text(name, kLineColumns - numbers.size());
  w.raw(lines.front());
  w.raw(numbers);
  w.end_line();
  for (std::size_t k = 1; k < lines.size(); ++k) {
    w.raw(lines[k]);
    w.end_line();
  }
}

// A note under the total (the charged note, the total's), bold, on whole lines of its own.
void write_charged_note(ReceiptWriter& w, std::string_view note) {
  const std::string text = trimmed(printable_text(note));
  if (text.empty()) return;
  w.raw(kBoldOn);
  for (const std::string& line : wrap_text(text, kLineColumns)) {
    w.raw(line);
    w.end_line();
  }
  w.raw(kBoldOff);
}

}  // namespace

Int receipt_line_amount(const PrintableLine& line) {
  return line_amount(line.unit_price, line.qty, line.discount);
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
    write_item(w, item, amount);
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
  write_charged_note(w, receipt.total_note);
  write_charged_note(w, receipt.charged_note);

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

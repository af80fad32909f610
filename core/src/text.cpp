/*
 * UTF-8 and Unicode helpers for text received from the server or typed by the cashier. decode_utf8
 * reads one code point strictly from the front, rejecting overlong forms, surrogates and values
 * above 0x10FFFF. decode_utf8_last reads one code point from the back. Validation, lossy repair,
 * trimming, script detection and typed-input checks are all built on these two readers.
 * append_utf8 is the matching encoder.
 */
#include "core/text.h"

#include <cstdint>

namespace zelkor {

namespace {

// Continuation bytes have the top two bits 10, so masking with 0xC0 leaves 0x80.
bool is_continuation(unsigned char byte) { return (byte & 0xC0U) == 0x80U; }

}  // namespace

// The lead byte fixes the length and keeps its payload bits, and each continuation byte adds six
// more. For E2 82 AC the lead gives 2, then (2<<6)|0x02 = 0x82, then (0x82<<6)|0x2C = 0x20AC.
std::optional<Utf8Char> decode_utf8(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80U) return Utf8Char{lead, 1};

  std::size_t length = 0;
  char32_t code = 0;
  char32_t minimum = 0;
  if (lead >= 0xC2U && lead <= 0xDFU) {
    length = 2;
    code = lead & 0x1FU;
    minimum = 0x80;
  } else if (lead >= 0xE0U && lead <= 0xEFU) {
    length = 3;
    code = lead & 0x0FU;
    minimum = 0x800;
  } else if (lead >= 0xF0U && lead <= 0xF4U) {
    length = 4;
    code = lead & 0x07U;
    minimum = 0x10000;
  } else {
    return std::nullopt;  // a continuation byte, an overlong lead (C0, C1) or F5..FF
  }
  // A sequence cut short by the end of the view is rejected rather than read past.
  if (text.size() < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if (!is_continuation(byte(i))) return std::nullopt;
    code = (code << 6) | (byte(i) & 0x3FU);
  }
  // An overlong form is caught here. E0 80 80 decodes to 0, which is below the three-byte minimum
  // of 0x800, so it is refused.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return std::nullopt;
  }
  return Utf8Char{code, length};
}

std::optional<Utf8Char> decode_utf8_last(std::string_view text) {
  // A character is at most four bytes: find the start of the last one and decode it whole.
  std::size_t start = text.size();
  for (std::size_t back = 1; back <= 4 && back <= text.size(); ++back) {
    start = text.size() - back;
    if (!is_continuation(static_cast<unsigned char>(text[start]))) break;
  }
  // The start only stays at size when the text is empty, because the loop always moves it at least
  // one byte back.
  if (start == text.size()) return std::nullopt;
  auto decoded = decode_utf8(text.substr(start));
  // The last character must end exactly at the end of the text. A valid character followed by
  // stray continuation bytes fails here, since its length falls short of the end.
  if (!decoded || start + decoded->length != text.size()) return std::nullopt;
  return decoded;
}

bool is_valid_utf8(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    // The ASCII run needs no decoding.
    if (static_cast<unsigned char>(text[pos]) < 0x80U) {
      ++pos;
      continue;
    }
    auto decoded = decode_utf8(text.substr(pos));
    if (!decoded) return false;
    pos += decoded->length;
  }
  return true;
}

void append_utf8(std::string& out, char32_t code) {
  // Values no decoder would accept are written as U+FFFD. 0x20AC, for example, encodes as E2,
  // 0x80|((0x20AC>>6)&0x3F) = 82, and 0x80|0x2C = AC.
  if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
  const auto put = [&](std::uint32_t b) { out.push_back(static_cast<char>(b)); };
  const auto c = static_cast<std::uint32_t>(code);
  if (c < 0x80U) {
    put(c);
  } else if (c < 0x800U) {
    put(0xC0U | (c >> 6));
    put(0x80U | (c & 0x3FU));
  } else if (c < 0x10000U) {
    put(0xE0U | (c >> 12));
    put(0x80U | ((c >> 6) & 0x3FU));
    put(0x80U | (c & 0x3FU));
  } else {
    put(0xF0U | (c >> 18));
    put(0x80U | ((c >> 12) & 0x3FU));
    put(0x80U | ((c >> 6) & 0x3FU));
    put(0x80U | (c & 0x3FU));
  }
}

// Each byte that does not start a valid character becomes one U+FFFD, and decoding resumes at the
// next byte. A truncated pair E2 82 therefore yields two replacement characters.
std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const auto decoded = decode_utf8(bytes.substr(pos));
    if (decoded) {
      out.append(bytes.substr(pos, decoded->length));
      pos += decoded->length;
    } else {
      append_utf8(out, 0xFFFD);
      ++pos;
    }
  }
  return out;
}

bool is_unicode_white_space(char32_t code) {
  switch (code) {
    case 0x0009:
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0020:
    case 0x0085:
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return code >= 0x2000 && code <= 0x200A;
  }
}

// Trimming stops at the first undecodable character from either end, so a broken byte at an edge
// is never removed.
std::string_view trim_white_space(std::string_view text) {
  while (!text.empty()) {
    auto first = decode_utf8(text);
    if (!first || !is_unicode_white_space(first->code)) break;
    text.remove_prefix(first->length);
  }
  while (!text.empty()) {
    auto last = decode_utf8_last(text);
    if (!last || !is_unicode_white_space(last->code)) break;
    text.remove_suffix(last->length);
  }
  return text;
}

// Undecodable bytes are skipped one at a time. Any single letter in the two code point ranges is
// enough for the text to count as Persian.
bool reads_as_persian(std::string_view text) {
  while (!text.empty()) {
    const auto c = decode_utf8(text);
    if (!c) {
      text.remove_prefix(1);
      continue;
    }
    if ((c->code >= 0x0620 && c->code <= 0x064A) || (c->code >= 0x0671 && c->code <= 0x06D3)) {
      return true;
    }
    text.remove_prefix(c->length);
  }
  return false;
}

std::string isolate_left_to_right(std::string_view text) {
  std::string out = "\u2066";
  out += text;
  out += "\u2069";
  return out;
}

bool is_invisible_format(char32_t code) {
  return code == 0x00AD || code == 0x034F || code == 0x061C || code == 0x115F || code == 0x1160 ||
         code == 0x17B4 || code == 0x17B5 || (code >= 0x180B && code <= 0x180F) ||
         (code >= 0x200B && code <= 0x200F) || (code >= 0x202A && code <= 0x202E) ||
         (code >= 0x2060 && code <= 0x206F) || code == 0x2800 || code == 0x3164 ||
         (code >= 0xFE00 && code <= 0xFE0F) || code == 0xFEFF || code == 0xFFA0 ||
         (code >= 0x1BCA0 && code <= 0x1BCA3) || (code >= 0x1D173 && code <= 0x1D17A) ||
         (code >= 0xE0000 && code <= 0xE0FFF);
}

bool has_visible_character(std::string_view text) {
  while (!text.empty()) {
    const auto decoded = decode_utf8(text);
    // An undecodable byte counts as visible, so broken text is never mistaken for blank.
    if (!decoded) return true;
    if (!is_unicode_white_space(decoded->code) && !is_invisible_format(decoded->code)) {
      return true;
    }
    text.remove_prefix(decoded->length);
  }
  return false;
}

// Length counts code points, not bytes. Control characters are checked before length, so an
// over-long text holding a control character reports control_character. A max_chars of 0 refuses
// any non-empty text.
TypedTextFault typed_text_fault(std::string_view text, std::size_t max_chars, bool multiline) {
  std::size_t chars = 0;
  while (!text.empty()) {
    const auto decoded = decode_utf8(text);
    // Malformed UTF-8 is reported as a control character, because the fault type has no separate
    // case for it.
    if (!decoded) return TypedTextFault::control_character;
    const char32_t c = decoded->code;
    const bool line_space = c == U'\t' || c == U'\n' || c == U'\r';
    // C0 and C1 controls and DEL are refused. Tab, line feed and carriage return pass only when
    // multiline is set.
    if ((c < 0x20 || (c >= 0x7F && c <= 0x9F)) && !(multiline && line_space)) {
      return TypedTextFault::control_character;
    }
    if (++chars > max_chars) return TypedTextFault::too_long;
    text.remove_prefix(decoded->length);
  }
  return TypedTextFault::none;
}

}  // namespace zelkor

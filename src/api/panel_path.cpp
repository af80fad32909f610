/*
 * Validates four kinds of text: a relative path, a single path segment, a media type and a Base64
 * picture. sanitize_panel_path returns a path with exactly one leading "/" or a validation error;
 * the others give a yes or no, a fault message, or the decoded bytes. Every check works on ASCII
 * byte classes except the path's control and white-space check, which decodes UTF-8.
 */
#include "api/panel_path.h"

#include "api/api_texts.h"
#include "core/text.h"

namespace zelkor {
namespace {

bool is_ascii_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// RFC 9110 token characters.
bool is_tchar(char c) {
  return is_ascii_alnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool is_control(char32_t code) { return code <= 0x1F || (code >= 0x7F && code <= 0x9F); }

// "%2e", "%2f" or "%5c" in any letter case.
bool has_encoded_separator(std::string_view path) {
  // i + 2 < size skips a '%' with fewer than two characters after it; such a tail never matches.
  for (std::size_t i = 0; i + 2 < path.size(); ++i) {
    if (path[i] != '%') continue;
    const char hi = path[i + 1];
    // OR-ing 0x20 lower-cases an ASCII letter, so %2E, %2F and %5C match too; hi needs no folding,
    // being a digit.
    const char lo = static_cast<char>(path[i + 2] | 0x20);
    if ((hi == '2' && (lo == 'e' || lo == 'f')) || (hi == '5' && lo == 'c')) return true;
  }
  return false;
}

AppError not_relative() { return AppError::validation(std::string(kPanelPathNotRelativeText)); }
AppError invalid_path() { return AppError::validation(std::string(kPanelPathInvalidText)); }

}  // namespace

Result<std::string> sanitize_panel_path(std::string_view raw) {
  std::string_view path = trim_white_space(raw);
  // A blank path becomes the root "/".
  if (path.empty()) return std::string("/");
  if (path.find("://") != std::string_view::npos) return fail(not_relative());
  if (path.starts_with("//")) return fail(not_relative());
  std::size_t start = 0;
  // start <= size also visits the empty segment after a trailing '/'; a segment equal to ".."
  // refuses, e.g. "a/../b", while "a..b" passes.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(start, end - start) == "..") return fail(invalid_path());
    start = end + 1;
  }
  if (path.find('\\') != std::string_view::npos) return fail(invalid_path());
  if (has_encoded_separator(path)) return fail(invalid_path());
  // Every code point must decode as UTF-8; C0 or C1 controls and Unicode white space inside the
  // trimmed path refuse it.
  for (std::string_view rest = path; !rest.empty();) {
    auto c = decode_utf8(rest);
    if (!c || is_control(c->code) || is_unicode_white_space(c->code)) return fail(invalid_path());
    rest.remove_prefix(c->length);
  }
  // One leading slash is dropped before one is added back, so "x/y" and "/x/y" both give "/x/y".
  if (path.front() == '/') path.remove_prefix(1);
  return "/" + std::string(path);
}

// Only ASCII letters, digits, '.', '_' and '-' are allowed, and "." and ".." are refused, so a
// segment cannot climb or add a separator.
bool is_safe_path_segment(std::string_view text) {
  if (text.empty() || text == "." || text == "..") return false;
  for (char c : text) {
    if (!is_ascii_alnum(c) && c != '.' && c != '_' && c != '-') return false;
  }
  return true;
}

// Walks type "/" subtype, then any "; name=value" parameters, returning the first fault or
// nullopt; e.g. "image/png; q=1" passes, while "image/png;" fails as a parameter with no name.
std::optional<std::string> media_type_fault(std::string_view text) {
  std::size_t i = 0;
  auto token = [&] {
    const std::size_t from = i;
    while (i < text.size() && is_tchar(text[i])) ++i;
    return i > from;
  };
  auto blanks = [&] {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  };
  if (!token()) return "the media type does not begin with a type name";
  if (i >= text.size() || text[i] != '/') return "the media type has no \"/\" after its type";
  ++i;
  if (!token()) return "the media type has no subtype";
  for (;;) {
    blanks();
    if (i == text.size()) return std::nullopt;
    if (text[i] != ';') return "unexpected character in the media type";
    ++i;
    blanks();
    if (!token()) return "a media type parameter has no name";
    if (i >= text.size() || text[i] != '=') return "a media type parameter has no value";
    ++i;
    if (i < text.size() && text[i] == '"') {
      ++i;
      for (;; ++i) {
        if (i >= text.size()) return "a quoted media type parameter is not closed";
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"') break;
        if ((c < 0x20 && c != '\t') || c == 0x7F) return "control character in the media type";
        // A backslash escapes the next byte, which the loop then steps over; a backslash at the
        // end leaves the quote unclosed.
        if (c == '\\' && ++i >= text.size()) return "a quoted media type parameter is not closed";
      }
      ++i;
    } else if (!token()) {
      return "a media type parameter has no value";
    }
  }
}

Expected<Bytes, std::string> decode_picture_base64(std::string_view text) {
  // The code below only builds a message after base64_decode has refused the text.
  if (auto bytes = base64_decode(text)) return std::move(*bytes);
  // Name the first fault the way a Base64 decoder reports it.
  auto in_alphabet = [](char c) { return is_ascii_alnum(c) || c == '+' || c == '/'; };
  // Padding starts at the first '='; an alphabet character after it is reported as invalid
  // padding.
  const std::size_t padding_from = text.find('=');
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '=') continue;
    // The byte is reported in decimal with its offset, e.g. "a*" gives "Invalid symbol 42, offset
    // 1.".
    if (!in_alphabet(c)) {
      return fail("Invalid symbol " + std::to_string(static_cast<unsigned char>(c)) + ", offset " +
                  std::to_string(i) + ".");
    }
    if (padding_from != std::string_view::npos && i > padding_from) return fail("Invalid padding");
  }
  // The length must be a multiple of four, so "abc" gives "Invalid input length"; at most two '='
  // may end the text.
  if (text.size() % 4 != 0) return fail(std::string("Invalid input length"));
  if (padding_from != std::string_view::npos && text.size() - padding_from > 2) {
    return fail(std::string("Invalid padding"));
  }
  // When none of the checks above names the fault, the last symbol is blamed.
  return fail(std::string("Invalid last symbol"));
}

}  // namespace zelkor

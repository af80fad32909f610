// Small UTF-8 text helpers: validity, decoding one character, appending one, the lossy reading of
// bytes from outside, and trimming every Unicode White_Space character from both ends of a text.
// Pure functions over the caller's bytes; safe from any thread. Views returned point into the
// caller's text and live as long as it does.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zelkor {

// One decoded character and the number of bytes it took.
struct Utf8Char {
  char32_t code = 0;
  std::size_t length = 0;
};

// Decodes the first character of `text` by RFC 3629 (no overlong forms, no surrogates, nothing
// above U+10FFFF). None for an empty text or an ill-formed first sequence.
std::optional<Utf8Char> decode_utf8(std::string_view text);

// Decodes the last character of `text`; none when the text is empty or does not end in one
// well-formed character.
std::optional<Utf8Char> decode_utf8_last(std::string_view text);

// True when every byte of `text` belongs to a well-formed UTF-8 character.
bool is_valid_utf8(std::string_view text);

// Appends the UTF-8 bytes of `code`; a surrogate or a value above U+10FFFF appends U+FFFD.
void append_utf8(std::string& out, char32_t code);

// The bytes with every byte that is not part of a well-formed character replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// The Unicode White_Space property: U+0009..000D, 0020, 0085, 00A0, 1680, 2000..200A, 2028,
// 2029, 202F, 205F and 3000.
bool is_unicode_white_space(char32_t code);

// True when the text holds at least one letter of the Arabic script (U+0620..U+064A,
// U+0671..U+06D3), as every Persian text the cashier reads does; ill-formed bytes are skipped.
bool reads_as_persian(std::string_view text);

// The text between U+2066 (left-to-right isolate) and U+2069 (pop directional isolate): a code
// or a path inside Persian text keeps its own order, and the numbers around it keep theirs.
std::string isolate_left_to_right(std::string_view text);

// `text` without the White_Space characters at its two ends. Bytes that do not form a
// well-formed character stop the trimming on their side.
std::string_view trim_white_space(std::string_view text);

// The same, as an owned copy.
inline std::string trimmed(std::string_view text) { return std::string(trim_white_space(text)); }

// True for a character that draws nothing by itself: the zero-width space, non-joiner and joiner,
// the direction marks (the Arabic letter mark among them), embeddings, overrides and isolates,
// the word joiner and the invisible operators, the byte order mark and the soft hyphen, the
// variation selectors, tags and the other default-ignorable characters, and the characters
// drawn as a blank: the Hangul fillers and the blank Braille pattern. The page's
// hasVisibleCharacter (ui/src/core/typed_text.js) holds the same set.
bool is_invisible_format(char32_t code);

// True when the text holds a character that is neither White_Space nor invisible (above), so
// that it draws something. Ill-formed bytes count as visible (they draw U+FFFD).
bool has_visible_character(std::string_view text);

// Why a text typed by the cashier cannot be stored as it is.
enum class TypedTextFault : unsigned char {
  none,
  too_long,           // more than the given number of characters
  control_character,  // NUL or another C0 or C1 control, DEL, or bytes that are not UTF-8
};

// Checks a typed text against its bound. `multiline` admits tab, line feed and carriage return,
// which a single-line text (a name, a folder) never holds.
TypedTextFault typed_text_fault(std::string_view text, std::size_t max_chars, bool multiline);

}  // namespace zelkor

/*
 * Tests the UTF-8 text helpers: trimming White_Space at both ends, validity checks, lossy repair
 * of ill-formed bytes, single-character encode and decode, visible-character detection and faults
 * in typed text. Each case builds its input with byte literals or append_utf8 and compares a
 * helper's result with the expected string, flag or fault.
 */
#include "core/text.h"

#include <gtest/gtest.h>

namespace zelkor {
namespace {

TEST(TextTest, TrimsEveryWhiteSpaceCharacterAtBothEnds) {
  const char32_t white[] = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,   0xA0,  0x1680,
                            0x2000, 0x2005, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  // Each code point pads the text twice in front and once behind, so trimming must strip repeated
  // white characters and not stop after the first.
  for (const char32_t c : white) {
    std::string pad;
    append_utf8(pad, c);
    const std::string text = pad + pad + "a b" + pad;
    // Printing the code point in hex names which character failed.
    EXPECT_EQ(trim_white_space(text), "a b") << std::hex << static_cast<unsigned>(c);
  }
}

TEST(TextTest, KeepsCharactersThatAreNotWhiteSpace) {
  // Zero-width space, zero-width non-joiner, byte order mark and U+180E are not White_Space.
  const char32_t kept[] = {0x200B, 0x200C, 0xFEFF, 0x180E, 0x1F};
  for (const char32_t c : kept) {
    std::string edge;
    append_utf8(edge, c);
    const std::string text = edge + "x" + edge;
    // Trimming must return the text unchanged here, since none of these edge characters is
    // removed.
    EXPECT_EQ(trim_white_space(text), text) << std::hex << static_cast<unsigned>(c);
  }
  EXPECT_EQ(trim_white_space(" \t\n"), "");
  EXPECT_EQ(trim_white_space(""), "");
  EXPECT_EQ(trimmed("\u3000\u06f1\u06f2 "), "\u06f1\u06f2");
}

TEST(TextTest, IllFormedBytesAtAnEndStopTheTrimming) {
  // A stray continuation byte or a cut-off sequence is left in place, not half-removed.
  EXPECT_EQ(trim_white_space("\x80 a \x80"), "\x80 a \x80");
  // The cut-off sequence at the end stops trimming there, so the space before it stays; only the
  // leading space goes.
  EXPECT_EQ(trim_white_space(" a \xE3\x80"), "a \xE3\x80");
  // The same lead bytes completed with a third byte form a whole white-space character, which is
  // removed.
  EXPECT_EQ(trim_white_space("\xE3\x80\x80x"), "x");  // U+3000 whole
}

TEST(TextTest, Utf8ValidityFollowsRfc3629) {
  const std::pair<std::string, bool> cases[] = {
      {"", true},
      {"plain", true},
      {"\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85", true},  // Persian
      {"\xf0\x9f\x98\x80", true},                  // U+1F600
      {"\xf4\x8f\xbf\xbf", true},                  // U+10FFFF
      {"\xc0\xaf", false},                         // overlong "/"
      {"\xe0\x80\xaf", false},                     // overlong, three bytes
      {"\xed\xa0\x80", false},                     // surrogate D800
      {"\xf4\x90\x80\x80", false},                 // above U+10FFFF
      {"\xe2\x82", false},                         // cut off
      {"a\x80", false},                            // stray continuation
      {"\xff", false},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(is_valid_utf8(text), valid) << text;
}

TEST(TextTest, LossyReadingReplacesEachIllFormedByte) {
  // Each ill-formed byte becomes the three-byte replacement character on its own, so a two-byte
  // overlong form turns into two replacements, not one.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"plain سلام", "plain سلام"},
      {"a\x80!", "a\xef\xbf\xbd!"},                                // stray continuation
      {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},                    // overlong: each byte
      {"x\xe2\x82", "x\xef\xbf\xbd\xef\xbf\xbd"},                  // cut off at the end
      {"\xed\xa0\x80!", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd!"},  // surrogate D800
      {"\xf0\x9f\x98\x80\xff", "\xf0\x9f\x98\x80\xef\xbf\xbd"},    // U+1F600 kept
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(utf8_lossy(bytes), text) << bytes;
    // Whatever utf8_lossy returns must itself pass is_valid_utf8.
    EXPECT_TRUE(is_valid_utf8(utf8_lossy(bytes)));
  }
}

TEST(TextTest, DecodeAndAppendRoundTrip) {
  for (const char32_t c : {U'\0', U'A', U'\u00e9', U'\u06f1', U'\u200c', U'\U0001F600'}) {
    std::string out;
    append_utf8(out, c);
    const auto first = decode_utf8(out);
    // Prefixing "x" checks that decode_utf8_last reads the final character backward and does not
    // run into the prefix.
    const auto last = decode_utf8_last("x" + out);
    ASSERT_TRUE(first && last);
    EXPECT_EQ(first->code, c);
    // length is the number of bytes the character took, from 1 for U+0000 up to 4 for U+1F600.
    EXPECT_EQ(first->length, out.size());
    EXPECT_EQ(last->code, c);
  }
  std::string replaced;
  // A lone surrogate cannot be encoded, so append_utf8 writes the replacement character instead.
  append_utf8(replaced, 0xD800);
  EXPECT_EQ(replaced, "\xef\xbf\xbd");
}

TEST(TextTest, VisibleCharactersAndTypedTextFaults) {
  EXPECT_FALSE(has_visible_character(""));
  EXPECT_FALSE(has_visible_character(" \t\u200b\u200c\u200f\u2066\u2069\ufeff\u00ad"));
  EXPECT_TRUE(has_visible_character("\u200c\u0645"));
  // An ill-formed byte counts as visible.
  EXPECT_TRUE(has_visible_character("\xff"));
  // Characters that draw a blank or nothing: a text of them alone has nothing visible.
  for (const char* blank : {"\u3164", "\u2800", "\u061c", "\u180e", "\U000E0020", "\u115f",
                            "\uffa0", "\ufe0f", "\u034f", " \u3164\u2800\u061c\u180e "}) {
    EXPECT_FALSE(has_visible_character(blank)) << blank;
  }
  EXPECT_TRUE(has_visible_character("\u3164\u0645"));

  struct Case {
    std::string text;
    std::size_t max;
    bool multiline;
    TypedTextFault fault;
  };
  // max counts characters, not bytes; newline, carriage return and tab pass only when multiline is
  // set; DEL, NEL, NUL and a cut-off byte all report control_character.
  const Case cases[] = {
      {"", 0, false, TypedTextFault::none},
      {"چای", 3, false, TypedTextFault::none},  // characters, not bytes
      {"چایی", 3, false, TypedTextFault::too_long},
      {std::string("a\0b", 3), 10, true, TypedTextFault::control_character},
      {"a\nb", 10, false, TypedTextFault::control_character},
      {"a\nb\r\tc", 10, true, TypedTextFault::none},
      {"a\x7f", 10, true, TypedTextFault::control_character},
      {"a\u0085", 10, true, TypedTextFault::control_character},
      {"a\xc3", 10, true, TypedTextFault::control_character},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(typed_text_fault(c.text, c.max, c.multiline), c.fault) << c.text;
  }
}

}  // namespace
}  // namespace zelkor

// The print settings record: normalising, its JSON text and the reading of stored text and of
// the settings argument (object or array form).
#include "printing/print_settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>

namespace zelkor {
namespace {

// A fixed token keeps normalising from drawing a random one, so the results can be compared.
PrintSettings in_bounds() {
  PrintSettings s;
  s.local_print_token = "kept-token";
  return s;
}

// Accepts only lowercase version-4 UUID text: 4 starts the third group, and 8, 9, a or b starts
// the fourth.
bool is_uuid_v4(const std::string& text) {
  static const std::regex form(
      "^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  return std::regex_match(text, form);
}

// Gives times copies of piece joined together, or an empty string when times is 0 or less.
std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Each case changes one member and normalises the result, then compares it with in_bounds() after
// expect. An empty expect means the member went back to its default.
TEST(PrintSettingsNormalize, BringsEachMemberWithinItsBounds) {
  struct Case {
    const char* what;
    std::function<void(PrintSettings&)> change;
    std::function<void(PrintSettings&)> expect;  // applied to in_bounds() for the result
  };
  // Each character is two bytes in UTF-8, so this is 200 characters in 400 bytes. The cut is
  // expected to count characters.
  const std::string persian200 = repeat("پ", 200);
  // The limits shown: copies 1 to 5, port 1024 to 65535, name and footer at most 200 characters,
  // and token at most 120. Trimming also removes Unicode spaces such as U+00A0, U+2003 and U+3000.
  // In the cut case, 199 a's plus " b" is 201 characters: cutting to 200 leaves a trailing space,
  // which is trimmed again.
  const std::vector<Case> cases = {
      {"name trimmed", [](auto& s) { s.printer_name = " \t\u00a0Kitchen\u3000 "; },
       [](auto& s) { s.printer_name = "Kitchen"; }},
      {"blank name", [](auto& s) { s.printer_name = " \u2003 "; },
       [](auto& s) { s.printer_name = "POS-80"; }},
      {"name cut to 200 characters, not bytes",
       [&](auto& s) { s.printer_name = persian200 + "xyz"; },
       [&](auto& s) { s.printer_name = persian200; }},
      {"cut that ends in a space is trimmed again",
       [](auto& s) { s.printer_name = std::string(199, 'a') + " b"; },
       [](auto& s) { s.printer_name = std::string(199, 'a'); }},
      {"paper 58 stays", [](auto& s) { s.paper = "58"; }, [](auto& s) { s.paper = "58"; }},
      {"paper with a space", [](auto& s) { s.paper = "58 "; }, [](auto&) {}},
      {"paper with a unit", [](auto& s) { s.paper = "80mm"; }, [](auto&) {}},
      {"copies 0", [](auto& s) { s.copies = 0; }, [](auto& s) { s.copies = 1; }},
      {"copies 5", [](auto& s) { s.copies = 5; }, [](auto& s) { s.copies = 5; }},
      {"copies 6", [](auto& s) { s.copies = 6; }, [](auto& s) { s.copies = 5; }},
      {"copies 255", [](auto& s) { s.copies = 255; }, [](auto& s) { s.copies = 5; }},
      {"footer blank", [](auto& s) { s.footer_text = " \n\t "; }, [](auto&) {}},
      {"footer trimmed and cut",
       [](auto& s) { s.footer_text = "  " + std::string(250, 'f') + " "; },
       [](auto& s) { s.footer_text = std::string(200, 'f'); }},
      {"print mode", [](auto& s) { s.print_mode = "laser"; }, [](auto&) {}},
      {"port 80", [](auto& s) { s.local_print_port = 80; }, [](auto&) {}},
      {"port 0", [](auto& s) { s.local_print_port = 0; }, [](auto&) {}},
      {"port 1023", [](auto& s) { s.local_print_port = 1023; }, [](auto&) {}},
      {"port 1024", [](auto& s) { s.local_print_port = 1024; },
       [](auto& s) { s.local_print_port = 1024; }},
      {"port 65535", [](auto& s) { s.local_print_port = 65535; },
       [](auto& s) { s.local_print_port = 65535; }},
      {"token trimmed", [](auto& s) { s.local_print_token = "  kept-token\t"; }, [](auto&) {}},
      {"token cut to 120", [](auto& s) { s.local_print_token = std::string(130, 't'); },
       [](auto& s) { s.local_print_token = std::string(120, 't'); }},
  };
  // Besides the expected result, each case checks that normalising is idempotent.
  for (const Case& c : cases) {
    PrintSettings actual = in_bounds();
    c.change(actual);
    normalize_print_settings(actual);
    PrintSettings expected = in_bounds();
    c.expect(expected);
    EXPECT_EQ(actual, expected) << c.what;
    // Normalising again changes nothing.
    PrintSettings again = actual;
    normalize_print_settings(again);
    EXPECT_EQ(again, actual) << c.what;
  }
}

// Empty tokens and tokens made only of spaces, including Unicode spaces, are replaced by a new
// random UUID.
TEST(PrintSettingsNormalize, BlankTokenBecomesANewUuid) {
  for (const std::string token : {"", "   ", "\u3000\u00a0"}) {
    PrintSettings s = in_bounds();
    s.local_print_token = token;
    normalize_print_settings(s);
    EXPECT_TRUE(is_uuid_v4(s.local_print_token)) << s.local_print_token;
  }
  // Two default-constructed records get different tokens, so tokens are drawn per call.
  PrintSettings a, b;
  normalize_print_settings(a);
  normalize_print_settings(b);
  EXPECT_NE(a.local_print_token, b.local_print_token);
}

// Members are written in record order. Persian text stays raw UTF-8 with only its quotes escaped,
// and the text reads back to the same record.
TEST(PrintSettingsJson, DefaultsWriteInRecordOrder) {
  EXPECT_EQ(*print_settings_json_text(default_print_settings()),
            R"({"printer_name":"POS-80","paper":"80","copies":1,"auto_print":false,)"
            R"("show_logo":true,"footer_text":"","print_mode":"thermal",)"
            R"("local_print_port":17817,"local_print_token":""})");
  PrintSettings persian;
  persian.footer_text = "ممنون از خرید شما \"عزیز\"";
  const std::string text = *print_settings_json_text(persian);
  EXPECT_NE(text.find(R"("footer_text":"ممنون از خرید شما \"عزیز\"")"), std::string::npos);
  EXPECT_EQ(*parse_print_settings(text), persian);
}

// Text that is not valid UTF-8 makes the writer return no text.
TEST(PrintSettingsJson, InvalidUtf8CannotBeWritten) {
  PrintSettings s;
  s.printer_name = "\xff\xfe";
  EXPECT_FALSE(print_settings_json_text(s));
}

// Reading is stricter than normalising about types but looser about ranges. Copies 255 and port 0
// are readable while 300, -1 and 65536 are not. Reals, null, wrong types, a duplicate top-level
// key, scalars and arrays that are too long or hold wrong types are refused. Keys are
// case-sensitive, so Copies and other are ignored along with their contents.
TEST(PrintSettingsJson, ReadingRules) {
  struct Case {
    std::string text;
    bool readable;
  };
  const std::vector<Case> cases = {
      {"not json", false},
      {"", false},
      {R"({"copies":300})", false},
      {R"({"copies":-1})", false},
      {R"({"copies":2.0})", false},
      {R"({"copies":2e0})", false},
      {R"({"local_print_port":-1})", false},
      {R"({"local_print_port":65536})", false},
      {R"({"printer_name":null})", false},
      {R"({"auto_print":1})", false},
      {R"({"show_logo":"true"})", false},
      {R"({"copies":1,"copies":1})", false},
      {R"("POS-80")", false},
      {"17817", false},
      {"null", false},
      {"[1,2,3,4,5,6,7,8,9,10]", false},
      {R"(["P",58])", false},
      {R"({"copies":255,"local_print_port":0})", true},
      {R"({"Copies":"many","other":{"a":1,"a":2},"copies":2})", true},
      {"{}", true},
      {"[]", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_print_settings(c.text).has_value(), c.readable) << c.text;
  }
}

// In the object form, unknown members are ignored. In the array form, values are positional (name,
// paper, copies, auto_print, show_logo, footer, mode, port, token), and a shorter array leaves the
// rest at their defaults.
TEST(PrintSettingsJson, ObjectAndArrayFormsFillMissingMembersWithDefaults) {
  PrintSettings copies_only = default_print_settings();
  copies_only.copies = 2;
  EXPECT_EQ(*parse_print_settings(R"({"copies":2,"unknown":[1,2]})"), copies_only);

  PrintSettings first_three = default_print_settings();
  first_three.printer_name = "Bar";
  first_three.paper = "58";
  first_three.copies = 3;
  EXPECT_EQ(*read_print_settings(nlohmann::json::parse(R"(["Bar","58",3])")), first_three);
  EXPECT_EQ(*read_print_settings(nlohmann::json::array()), default_print_settings());

  const auto all_nine = nlohmann::json::parse(R"(["A","58",4,true,false,"F","dot",2000,"T"])");
  const PrintSettings read = *read_print_settings(all_nine);
  EXPECT_EQ(read.footer_text, "F");
  EXPECT_EQ(read.print_mode, "dot");
  EXPECT_EQ(read.local_print_port, 2000);
  EXPECT_EQ(read.local_print_token, "T");
  EXPECT_TRUE(read.auto_print);
  EXPECT_FALSE(read.show_logo);
}

}  // namespace
}  // namespace zelkor

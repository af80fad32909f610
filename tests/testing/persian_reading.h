// What a person reads in a failure's text, checked for words of another script: the Latin words
// of a text outside its left-to-right isolates (U+2066 to U+2069), where a path, an identifier or
// a printer's name stands as it is. Header only; pure functions, safe from any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelkor::test_support {

// The runs of ASCII letters of `text` that stand outside every isolate, in order.
inline std::vector<std::string> latin_words(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  int isolates = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // U+2066, U+2067, U+2068 open an isolate and U+2069 closes one: E2 81 A6..A9 in UTF-8.
    if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x81) {
      const unsigned char last = static_cast<unsigned char>(text[i + 2]);
      if (last >= 0xA6 && last <= 0xA8) ++isolates;
      if (last == 0xA9 && isolates > 0) --isolates;
    }
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (letter && isolates == 0) {
      word.push_back(static_cast<char>(c));
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

}  // namespace zelkor::test_support

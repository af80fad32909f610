// CommandAnswer: the one answer of a command call, as the page's script interface receives it:
// resolved with a JSON value, or rejected with a JSON value (an error object, or a plain text
// when the shell itself refuses the call). The value travels as its complete JSON text. The
// answers made from the routines' results and errors are answers_from_results.h.
// Plain values; safe to move between threads.
#pragma once

#include <string>
#include <string_view>

namespace zelkor {

struct CommandAnswer {
  bool resolved = false;
  std::string json;  // the answer's JSON text

  static CommandAnswer resolve(std::string json_text) { return {true, std::move(json_text)}; }
  static CommandAnswer reject(std::string json_text) { return {false, std::move(json_text)}; }
  // A rejection carrying a plain text, written as a JSON string.
  static CommandAnswer reject_text(std::string_view text);

  bool operator==(const CommandAnswer&) const = default;
};

// The text as a JSON string. Bytes that are not valid UTF-8 become U+FFFD, so the answer is
// always well formed.
std::string json_string_text(std::string_view text);

}  // namespace zelkor

// The answers of the local print server: a status code with an optional JSON body, laid out as
// one HTTP/1.1 text with the cross-origin block and "Connection: close".
// Plain values and pure functions; safe from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "printing/print_settings.h"

namespace zelkor {

struct PrintAnswer {
  int code = 200;
  std::optional<std::string> body;  // compact JSON; none only for 204

  bool operator==(const PrintAnswer&) const = default;
};

std::string_view reason_phrase(int code);

// The whole answer text: status line, cross-origin block, and either the JSON body with its
// type and length or, for a bodiless answer, "Content-Length: 0".
std::string render_answer(const PrintAnswer& answer);

PrintAnswer no_content_answer();
// {"message":text,"ok":false} with the given code.
PrintAnswer refusal_answer(int code, std::string_view message);
// {"app":"zelkor-pos","ok":true,"paper":...,"port":...,"printer":...}
PrintAnswer status_answer(const PrintSettings& settings);
// {"bytes":n,"ok":true,"printer":...}
PrintAnswer printed_answer(std::size_t bytes, const std::string& printer);

}  // namespace zelkor

// HTTP/1.1 messages as the test server sees them: the parsed request (raw target and headers
// exactly as sent, body bytes) and the answer it writes back. Parsing and writing are pure
// functions of their arguments; safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"

namespace zelkor::test_support {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// One received request. `target` is the request target byte for byte; `path` is the part of it
// before any "?".
struct HttpRequest {
  std::string method;
  std::string target;
  std::string version;
  HttpHeaders headers;  // in the order sent, names as sent, values without surrounding blanks
  std::string body;

  std::string_view path() const;
  // The first header of that name, compared without regard to ASCII case.
  std::optional<std::string> header(std::string_view name) const;
};

// A request head that cannot be served: the status to answer and a short reason.
struct HttpRefusal {
  int status = 400;
  std::string reason;
};

// The head of a request (everything before the blank line) and how long its body is.
struct HttpRequestHead {
  HttpRequest request;  // body still empty
  std::size_t body_length = 0;
  bool expects_continue = false;  // "Expect: 100-continue"
};

// Reads "METHOD SP target SP HTTP/1.x", the header lines and the body framing. Chunked or other
// transfer codings are refused with 411 (no length given) or 400 (both given); a POST or PUT
// without Content-Length with 411; a body above max_body with 413.
Expected<HttpRequestHead, HttpRefusal> parse_request_head(std::string_view head,
                                                          std::size_t max_body);

struct HttpResponse {
  int status = 200;
  std::string content_type = "application/json";
  std::string body;
};

// The whole answer: status line, Content-Type, Content-Length, "Connection: close", body.
std::string serialize_response(const HttpResponse& response);

std::string_view reason_phrase(int status);

bool iequals(std::string_view a, std::string_view b);

}  // namespace zelkor::test_support

// A tiny blocking HTTP/1.1 client over a raw socket to 127.0.0.1, for tests that need to see or
// send exact bytes (chunked bodies, missing lengths, dropped connections).
// Pure functions apart from the socket they open and close; safe from any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "http_message.h"

namespace zelkor::test_support {

struct RawHttpAnswer {
  int status = 0;
  HttpHeaders headers;
  std::string body;

  std::optional<std::string> header(std::string_view name) const;
  // The body as JSON; discarded when it is not JSON.
  nlohmann::json json() const;
};

enum class RawHttpFailure {
  connect_failed,
  closed_without_answer,  // the server closed the connection before any answer byte
  timed_out,              // nothing (complete) within the time-out
  malformed_answer,
};

// Sends `request` as given and reads the answer until the server closes the connection.
// Interim "100 Continue" answers are skipped.
Expected<RawHttpAnswer, RawHttpFailure> raw_http_exchange(
    std::uint16_t port, std::string_view request,
    std::chrono::milliseconds timeout = std::chrono::seconds(60));

// A request with Host, optional bearer token, and for a body Content-Type: application/json and
// Content-Length.
std::string http_request_text(std::string_view method, std::string_view target,
                              std::optional<std::string> body = std::nullopt,
                              std::optional<std::string> bearer = std::nullopt);

}  // namespace zelkor::test_support

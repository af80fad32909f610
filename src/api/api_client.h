// ApiClient: the client of the server's HTTP API. It owns the server base address (every
// trailing "/" removed) and one configured libcurl handle that all its requests share, so idle
// connections are reused. Requests are blocking: total time-out 20 s, connect time-out 6 s, user
// agent "ZelkorPOS/1.0", TLS peer and host verification always on, no redirects, http and https
// only, and an answer body of at most kMaxAnswerBytes.
// Thread contract: an ApiClient is used by one thread at a time (requests mutate its handle);
// each thread that talks to the server builds its own. init_http_library() must have run first.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_error.h"

namespace zelkor {

// The largest answer body read. The server's largest pages (a pull page, the catalogue, a panel
// list or report) are a few MiB at most; only a broken or hostile server reaches this, and an
// answer beyond it is refused before it fills memory or reaches the page.
inline constexpr std::size_t kMaxAnswerBytes = 32 * 1024 * 1024;

struct HttpTimeouts {
  std::chrono::milliseconds total{20'000};   // connecting, sending and receiving together
  std::chrono::milliseconds connect{6'000};  // establishing the connection
  // The heartbeat's own total (kHeartbeatTimeout); the shorter of it and `total` applies.
  std::chrono::milliseconds heartbeat{10'000};
};

enum class HttpMethod : std::uint8_t { get, post };

// One part of a multipart form body. A part with a file name or a media type is a file part.
struct FormPart {
  std::string name;
  std::string data;
  std::optional<std::string> file_name;
  std::optional<std::string> media_type;
};

// What a request sends. The body is either JSON text (sent with "Content-Type:
// application/json"), a multipart form, or nothing.
struct HttpRequest {
  HttpMethod method = HttpMethod::get;
  std::string path;                         // appended to the base address as text
  std::optional<std::string> bearer_token;  // "Authorization: Bearer <token>" when present
  std::optional<std::string> json_body;
  std::optional<std::vector<FormPart>> form;
  // A shorter total time-out for this request alone; the client's own applies when it is shorter.
  std::optional<std::chrono::milliseconds> total_timeout;
};

// A received answer: its HTTP status and its whole body.
struct HttpAnswer {
  std::uint16_t status = 0;
  std::string body;
};

class ApiClient {
 public:
  ApiClient(ApiClient&&) noexcept;
  ApiClient& operator=(ApiClient&&) noexcept;
  ~ApiClient();

  const std::string& base() const { return base_; }
  const HttpTimeouts& timeouts() const { return timeouts_; }

  // Sends the request and waits for the whole answer. Failure (nothing sent, no answer,
  // time-out, body not read, a bearer token or form part name, file name or media type with
  // control characters): AppError network with the client's description; a failure after the
  // request went out says that it may have reached the server. An answer body above
  // kMaxAnswerBytes: AppError protocol kAnswerTooLargeText, the rest of it left unread.
  Result<HttpAnswer> send(const HttpRequest& request);

  // The time by which this client's requests must end, or none: a request is given no more total
  // time than is left, and one sent after it fails at once as timed out, unsent. Set around a
  // piece of work that has a time budget (ApiDeadline).
  void set_deadline(std::optional<std::chrono::steady_clock::time_point> deadline) {
    deadline_ = deadline;
  }

 private:
  struct Handle;
  friend Result<ApiClient> new_api_client(std::string_view base, HttpTimeouts timeouts);
  ApiClient(std::string base, std::unique_ptr<Handle> handle, HttpTimeouts timeouts);

  std::string base_;
  std::unique_ptr<Handle> handle_;
  HttpTimeouts timeouts_;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
};

// Gives a client a deadline `budget` from now for the life of the scope, then takes it away.
class ApiDeadline {
 public:
  ApiDeadline(ApiClient& client, std::chrono::milliseconds budget) : client_(client) {
    client_.set_deadline(std::chrono::steady_clock::now() + budget);
  }
  ~ApiDeadline() { client_.set_deadline(std::nullopt); }
  ApiDeadline(const ApiDeadline&) = delete;
  ApiDeadline& operator=(const ApiDeadline&) = delete;

 private:
  ApiClient& client_;
};

// Builds the client; the base text loses every trailing "/" (a text of slashes only becomes
// empty) and is otherwise kept unchanged. Failure: AppError network.
Result<ApiClient> new_api_client(std::string_view base, HttpTimeouts timeouts = {});

// GET base + path with the bearer token; the answer's data as a plain JSON value.
Result<nlohmann::json> get_json(ApiClient& client, std::string_view token, std::string_view path);
// POST base + path with the bearer token and the body as compact JSON; the answer's data.
Result<nlohmann::json> post_json(ApiClient& client, std::string_view token, std::string_view path,
                                 nlohmann::json body);

// True when a header value would carry a control character (bytes below 0x20 other than tab,
// or 0x7F); such a value is never sent.
bool header_value_unsafe(std::string_view value);

}  // namespace zelkor

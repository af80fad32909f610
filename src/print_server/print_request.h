// The local print server's reading of one request: the head (request line and headers) up to
// the first CR LF CR LF, the route, the presented token, the declared length and the body.
// RequestHead is a plain value. HeadReader collects received bytes until the head is complete,
// too large, or the client ends its sending side; it owns its buffer.
// Thread contract: values and single-owner objects; no shared state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "printing/raw_printer.h"

namespace zelkor {

// One read takes at most this many bytes.
inline constexpr std::size_t kPrintReadSize = 1024;
// A head longer than this many bytes (request line, headers, their line ends and the blank line
// that ends the head) is refused.
inline constexpr std::size_t kPrintHeadLimit = 16384;
// The largest body accepted (2 MiB).
inline constexpr std::uint64_t kPrintBodyLimit = kOutsideJobLimit;

struct RequestHead {
  std::string method;
  std::string path;
  // Names in ASCII lower case, both sides trimmed; repeated names kept in order.
  std::vector<std::pair<std::string, std::string>> headers;

  // The value of the first header of that (lower-case) name.
  const std::string* header(std::string_view name) const;
  // How many headers carry that (lower-case) name.
  std::size_t header_count(std::string_view name) const;
};

// Reads the decoded head text: request line words split at Unicode white space, then every
// later CR LF separated piece that holds a ":" as a header.
RequestHead parse_request_head(std::string_view head_bytes);

enum class PrintRoute { options, status, print, not_found };
PrintRoute route_of(const RequestHead& head);

// The token the client presents: the first "x-pos-token" header (even empty), else the rest
// of an "authorization" header after "Bearer ", else empty.
std::string presented_token(const RequestHead& head);

// An unsigned decimal with an optional leading "+"; none when unreadable or above 64 bits.
std::optional<std::uint64_t> parse_content_length(std::string_view text);

class HeadReader {
 public:
  enum class State { reading, complete, too_large };

  // Adds received bytes; gives the state after them.
  State feed(ByteView bytes);
  // The client ended its sending side: whatever came is the head.
  void end_of_input();
  State state() const { return state_; }

  // After complete: the head's bytes (terminator included) and the bytes that followed.
  std::string_view head_bytes() const;
  ByteView rest() const;

 private:
  std::vector<std::uint8_t> buffer_;
  std::size_t head_end_ = 0;
  State state_ = State::reading;
};

}  // namespace zelkor

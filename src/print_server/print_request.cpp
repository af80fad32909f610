/*
 * Parses the head of one request. HeadReader collects bytes until it finds CR LF CR LF, passes
 * kPrintHeadLimit or is told the input ended. head_bytes then goes to parse_request_head, which
 * decodes the text lossily, takes method and path from the first line and lower-cased name and
 * value pairs from the later lines. route_of, presented_token and parse_content_length read the
 * resulting RequestHead.
 */
#include "print_server/print_request.h"

#include <algorithm>

#include "core/text.h"

namespace zelkor {
namespace {

constexpr std::string_view kTerminator = "\r\n\r\n";

// The text split at runs of Unicode white space; empty pieces are not kept.
std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t pos = 0;
  std::size_t start = std::string_view::npos;
  while (pos < text.size()) {
    const auto decoded = decode_utf8(text.substr(pos));
    // A byte that starts no valid UTF-8 sequence is stepped over alone and counts as part of a
    // word.
    const std::size_t length = decoded ? decoded->length : 1;
    const bool space = decoded && is_unicode_white_space(decoded->code);
    if (space && start != std::string_view::npos) {
      words.push_back(text.substr(start, pos - start));
      start = std::string_view::npos;
    } else if (!space && start == std::string_view::npos) {
      start = pos;
    }
    pos += length;
  }
  // The last word has no white space after it, so it is taken here.
  if (start != std::string_view::npos) words.push_back(text.substr(start));
  return words;
}

// Only A to Z change; other bytes stay as they are, so a name with non-ASCII letters never equals
// a lower-case name looked up later.
std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

// The first match wins, so repeated headers after it are unseen here; this is why the exchange
// counts content-length with header_count.
const std::string* RequestHead::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (key == name) return &value;
  }
  return nullptr;
}

std::size_t RequestHead::header_count(std::string_view name) const {
  std::size_t count = 0;
  for (const auto& [key, value] : headers) count += key == name ? 1 : 0;
  return count;
}

RequestHead parse_request_head(std::string_view head_bytes) {
  const std::string text = utf8_lossy(head_bytes);
  RequestHead head;
  std::size_t start = 0;
  bool first = true;
  // Example: "GET / HTTP/1.1\r\nHost: x\r\n\r\n" gives pieces "GET / HTTP/1.1", "Host: x", "" and
  // ""; the empty pieces hold no colon and are skipped, and the break below ends the loop.
  while (start <= text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string_view piece = std::string_view(text).substr(start, end - start);
    if (first) {
      const auto words = words_of(piece);
      if (!words.empty()) head.method = std::string(words[0]);
      if (words.size() > 1) head.path = std::string(words[1]);
      first = false;
    } else if (const std::size_t colon = piece.find(':'); colon != std::string_view::npos) {
      head.headers.emplace_back(ascii_lower(trim_white_space(piece.substr(0, colon))),
                                std::string(trim_white_space(piece.substr(colon + 1))));
    }
    if (end == text.size()) break;
    start = end + 2;
  }
  return head;
}

PrintRoute route_of(const RequestHead& head) {
  // OPTIONS is answered on any path; methods are compared case-sensitively, so "get" is not_found.
  if (head.method == "OPTIONS") return PrintRoute::options;
  if (head.method == "GET" && (head.path == "/" || head.path == "/health")) {
    return PrintRoute::status;
  }
  if (head.method == "POST" && head.path == "/print") return PrintRoute::print;
  return PrintRoute::not_found;
}

std::string presented_token(const RequestHead& head) {
  if (const std::string* token = head.header("x-pos-token")) return *token;
  if (const std::string* auth = head.header("authorization")) {
    constexpr std::string_view kBearer = "Bearer ";
    // The prefix is matched case-sensitively with exactly one space, so "bearer abc" presents an
    // empty token.
    if (auth->compare(0, kBearer.size(), kBearer) == 0) return auth->substr(kBearer.size());
  }
  return {};
}

std::optional<std::uint64_t> parse_content_length(std::string_view text) {
  // "+12" gives 12, while "+" alone and "" give none.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // This refuses anything above UINT64_MAX. At value 1844674407370955161 the bound is
    // 1844674407370955160 for digit 6, which is refused, and 1844674407370955161 for digit 5,
    // which is accepted and gives exactly UINT64_MAX.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

HeadReader::State HeadReader::feed(ByteView bytes) {
  if (state_ != State::reading) return state_;
  // The terminator may straddle the previous read, so look back three bytes.
  const std::size_t from = buffer_.size() >= 3 ? buffer_.size() - 3 : 0;
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  const auto found = std::search(
      buffer_.begin() + static_cast<std::ptrdiff_t>(from), buffer_.end(), kTerminator.begin(),
      kTerminator.end(), [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
  if (found != buffer_.end()) {
    head_end_ = static_cast<std::size_t>(found - buffer_.begin()) + kTerminator.size();
    // The limit is on the whole head, its terminator included, wherever the read that ends it
    // falls; the body bytes that came with it do not count.
    state_ = head_end_ > kPrintHeadLimit ? State::too_large : State::complete;
  } else if (buffer_.size() > kPrintHeadLimit) {
    state_ = State::too_large;
  }
  return state_;
}

void HeadReader::end_of_input() {
  if (state_ != State::reading) return;
  // The whole buffer counts as the head, so rest() is empty.
  head_end_ = buffer_.size();
  state_ = State::complete;
}

std::string_view HeadReader::head_bytes() const {
  return {reinterpret_cast<const char*>(buffer_.data()), head_end_};
}

ByteView HeadReader::rest() const {
  // min keeps the subspan in range while head_end_ is still 0 and the buffer is empty.
  return ByteView(buffer_).subspan(std::min(head_end_, buffer_.size()));
}

}  // namespace zelkor

/*
 * Parses the head of an HTTP/1.x request into an HttpRequestHead or an HttpRefusal, and writes an
 * HttpResponse back as bytes. parse_request_head works in three passes over the head: it splits
 * and checks the request line, then collects the header lines while noting the framing headers,
 * and only then decides the body length from what it saw. Every failure returns at once through
 * refuse with the status to answer, so a later check never sees a half-built request. iequals and
 * reason_phrase are shared with other callers, and serialize_response uses reason_phrase for its
 * status line.
 */
#include "http_message.h"

#include <charconv>

namespace zelkor::test_support {
namespace {

constexpr std::string_view kBlanks = " \t";

// Strips only spaces and tabs from both ends; an all-blank or empty text gives an empty view.
std::string_view trim_blanks(std::string_view text) {
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

// Accepts printable ASCII other than the separator characters; the cast makes bytes 0x80 and above
// compare as large values, so they are rejected too.
bool is_token_char(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte <= 0x20 || byte >= 0x7f) return false;
  return std::string_view("()<>@,;:\\\"/[]?={}").find(c) == std::string_view::npos;
}

// Builds the error side of the Expected that parse_request_head returns, carrying the status and
// the reason.
tl::unexpected<HttpRefusal> refuse(int status, std::string reason) {
  return fail(HttpRefusal{status, std::move(reason)});
}

}  // namespace

// Folds only ASCII A–Z to lower case, so bytes outside that range must match exactly;
// "Content-length" equals "content-LENGTH".
bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// With no "?" the find gives npos and the whole target is the path; "/a?b=1" gives "/a".
std::string_view HttpRequest::path() const {
  std::string_view view = target;
  return view.substr(0, view.find('?'));
}

// Scans in the order sent and returns the first match, so a later header with the same name is
// never seen here.
std::optional<std::string> HttpRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (iequals(key, name)) return value;
  }
  return std::nullopt;
}

Expected<HttpRequestHead, HttpRefusal> parse_request_head(std::string_view head,
                                                          std::size_t max_body) {
  HttpRequestHead out;
  HttpRequest& request = out.request;

  // When the head has no CRLF, line_end is npos, the whole head is the request line and the header
  // loop below never runs.
  auto line_end = head.find("\r\n");
  const std::string_view request_line = head.substr(0, line_end);
  const auto first_space = request_line.find(' ');
  const auto last_space = request_line.rfind(' ');
  // The line needs at least two spaces; for "GET /x HTTP/1.1" first_space is 3 and last_space is
  // 6, so the target is the 2 bytes "/x". Extra spaces end up inside the target and are refused
  // below.
  if (first_space == std::string_view::npos || first_space == last_space) {
    return refuse(400, "malformed request line");
  }
  request.method = std::string(request_line.substr(0, first_space));
  request.target = std::string(request_line.substr(first_space + 1, last_space - first_space - 1));
  request.version = std::string(request_line.substr(last_space + 1));
  if (request.method.empty()) return refuse(400, "empty method");
  for (char c : request.method) {
    if (!is_token_char(c)) return refuse(400, "malformed method");
  }
  if (request.target.empty() || request.target.find(' ') != std::string::npos) {
    return refuse(400, "malformed request target");
  }
  // The version is compared exactly, so "http/1.1" or "HTTP/2" gets 505 rather than 400.
  if (request.version != "HTTP/1.1" && request.version != "HTTP/1.0") {
    return refuse(505, "unsupported HTTP version");
  }

  std::optional<std::string> content_length;
  bool has_transfer_encoding = false;
  // Each pass starts just after the previous CRLF; the last line may lack a CRLF, in which case
  // npos - start takes the rest of the head and the loop ends.
  while (line_end != std::string_view::npos) {
    const auto start = line_end + 2;
    line_end = head.find("\r\n", start);
    const std::string_view line = head.substr(start, line_end - start);
    // Blank lines, such as the one that closes the head, are skipped rather than ending the loop.
    if (line.empty()) continue;
    const auto colon = line.find(':');
    // A line starting with ":" has an empty name and is refused the same as a line with no colon.
    if (colon == std::string_view::npos || colon == 0) return refuse(400, "malformed header");
    const std::string_view name = line.substr(0, colon);
    for (char c : name) {
      if (!is_token_char(c)) return refuse(400, "malformed header name");
    }
    const std::string_view value = trim_blanks(line.substr(colon + 1));
    request.headers.emplace_back(std::string(name), std::string(value));

    if (iequals(name, "Content-Length")) {
      // Repeats are accepted only with identical trimmed text: "5" twice passes, while "5" and
      // "05" give 400 even though they are the same number.
      if (content_length && *content_length != value) {
        return refuse(400, "conflicting Content-Length");
      }
      content_length = std::string(value);
    } else if (iequals(name, "Transfer-Encoding")) {
      has_transfer_encoding = true;
    } else if (iequals(name, "Expect") && iequals(value, "100-continue")) {
      out.expects_continue = true;
    }
  }

  // Any Transfer-Encoding value is refused, "identity" included, and the 400 for both headers
  // takes precedence over the 411.
  if (has_transfer_encoding) {
    if (content_length) return refuse(400, "Transfer-Encoding together with Content-Length");
    return refuse(411, "chunked bodies are not accepted; send Content-Length");
  }
  if (content_length) {
    const std::string& text = *content_length;
    std::uint64_t length = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), length);
    // from_chars takes no sign or blanks, so "+5", "5 x" and "12abc" stop early or fail, and a
    // value beyond uint64 gives result_out_of_range; each of these is 400.
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) {
      return refuse(400, "malformed Content-Length");
    }
    // The narrowing cast below only runs once the length is no greater than max_body, which is
    // itself a size_t.
    if (length > max_body) return refuse(413, "body too large");
    out.body_length = static_cast<std::size_t>(length);
  } else if (request.method == "POST" || request.method == "PUT" || request.method == "PATCH") {
    return refuse(411, "Content-Length required");
  }
  return out;
}

std::string_view reason_phrase(int status) {
  switch (status) {
    case 100:
      return "Continue";
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 204:
      return "No Content";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 409:
      return "Conflict";
    case 411:
      return "Length Required";
    case 413:
      return "Content Too Large";
    case 422:
      return "Unprocessable Content";
    case 429:
      return "Too Many Requests";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 505:
      return "HTTP Version Not Supported";
    default:
      // Unlisted codes get the word "Status", so 418 is written as "HTTP/1.1 418 Status".
      return "Status";
  }
}

std::string serialize_response(const HttpResponse& response) {
  std::string out = "HTTP/1.1 " + std::to_string(response.status) + " ";
  out += reason_phrase(response.status);
  out += "\r\n";
  // An empty content_type leaves the header out entirely.
  if (!response.content_type.empty()) out += "Content-Type: " + response.content_type + "\r\n";
  // The length is always written, as 0 for an empty body, and counts bytes of the body string.
  out += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
  out += "Connection: close\r\n\r\n";
  out += response.body;
  return out;
}

}  // namespace zelkor::test_support

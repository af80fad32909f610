/*
 * Builds the local print server's HTTP answers. Small constructors pair a status code with a
 * compact JSON body made by write_json_text_replacing. render_answer lays out any answer as the
 * status line, the fixed cross-origin block, the length headers and the body. reason_phrase
 * supplies the words of the status line.
 */
#include "print_server/print_answer.h"

#include <nlohmann/json.hpp>

#include "core/json_text.h"

namespace zelkor {
namespace {

using json = nlohmann::json;  // members in byte order of their names, as the answers want

// Every answer carries this block, the 204 to an OPTIONS preflight included, so that browser pages
// of any origin may call the server and send the token headers.
constexpr std::string_view kCorsBlock =
    "Access-Control-Allow-Origin: *\r\n"
    "Access-Control-Allow-Methods: GET, POST, OPTIONS\r\n"
    "Access-Control-Allow-Headers: Content-Type, X-Pos-Token, Authorization\r\n"
    "Access-Control-Allow-Private-Network: true\r\n"
    "Access-Control-Max-Age: 600\r\n";

std::string compact(const json& value) { return write_json_text_replacing(value); }

}  // namespace

// Any unlisted code, 500 among them, gets "Internal Server Error", while the status line still
// keeps the real number; for example, refusal_answer(500, ...) renders "HTTP/1.1 500 Internal
// Server Error".
std::string_view reason_phrase(int code) {
  switch (code) {
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 404:
      return "Not Found";
    case 413:
      return "Payload Too Large";
    case 431:
      return "Request Header Fields Too Large";
    default:
      return "Internal Server Error";
  }
}

std::string render_answer(const PrintAnswer& answer) {
  std::string out = "HTTP/1.1 " + std::to_string(answer.code) + " ";
  out += reason_phrase(answer.code);
  out += "\r\n";
  out += kCorsBlock;
  if (answer.body) {
    out += "Content-Type: application/json; charset=utf-8\r\n";
    // The length counts bytes of the UTF-8 text, not characters, so Persian messages are longer
    // here than their letter count.
    out += "Content-Length: " + std::to_string(answer.body->size()) + "\r\n";
  } else {
    out += "Content-Length: 0\r\n";
  }
  // Each connection carries one request and one answer; the client must not send a second request
  // on it.
  out += "Connection: close\r\n\r\n";
  if (answer.body) out += *answer.body;
  return out;
}

PrintAnswer no_content_answer() { return {204, std::nullopt}; }

PrintAnswer refusal_answer(int code, std::string_view message) {
  return {code, compact(json{{"message", message}, {"ok", false}})};
}

PrintAnswer status_answer(const PrintSettings& settings) {
  return {200, compact(json{{"app", "zelkor-pos"},
                            {"ok", true},
                            {"paper", settings.paper},
                            {"port", settings.local_print_port},
                            {"printer", settings.printer_name}})};
}

PrintAnswer printed_answer(std::size_t bytes, const std::string& printer) {
  return {200, compact(json{{"bytes", bytes}, {"ok", true}, {"printer", printer}})};
}

}  // namespace zelkor

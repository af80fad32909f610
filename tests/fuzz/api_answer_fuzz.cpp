// Fuzzes what the server link reads from outside: answer bodies through the strict envelope
// reader and the server's record readers, sales lines, panel paths, picture texts and media
// types, and the view writer with arbitrary stored text. Invariants checked beyond "no crash":
// every failure message is valid UTF-8 (it travels on inside error texts), whatever the
// envelope reader accepts the plain JSON parser accepts too, and whatever the view writer
// writes parses back with the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "api/answer_decoding.h"
#include "api/envelope.h"
#include "api/panel_path.h"
#include "api/server_records.h"
#include "core/text.h"
#include "surface/argument_records.h"
#include "surface/view_json.h"

namespace {

using nlohmann::json;
using zelkor::ReadResult;

void require(bool condition) {
  if (!condition) std::abort();
}

template <class T>
void check_reading(const ReadResult<T>& read) {
  if (!read) require(zelkor::is_valid_utf8(read.error()));
}

void read_every_record(const json& data) {
  check_reading(zelkor::login_response_from_value(data));
  check_reading(zelkor::heartbeat_response_from_value(data));
  check_reading(zelkor::lease_response_from_value(data));
  check_reading(zelkor::push_response_from_value(data));
  check_reading(zelkor::pull_response_from_value(data));
  check_reading(zelkor::claim_print_job_response_from_value(data));
  check_reading(zelkor::read_invoice_line(data));
  check_reading(zelkor::read_invoice_lines(data));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(bytes), size);

  auto envelope = zelkor::read_envelope(input);
  if (!envelope) {
    require(zelkor::is_valid_utf8(envelope.error()));
  } else {
    require(!json::parse(input, nullptr, false).is_discarded());
    if (envelope->data) read_every_record(*envelope->data);
    const auto refusal = zelkor::read_api_error(429, envelope->data);
    require(zelkor::is_valid_utf8(zelkor::app_error_text(refusal)));
  }
  auto decoded = zelkor::decode_envelope(zelkor::HttpAnswer{200, std::string(input)});
  if (!decoded) require(zelkor::is_valid_utf8(zelkor::app_error_text(decoded.error())));

  if (auto path = zelkor::sanitize_panel_path(input)) {
    require(path->starts_with("/") && !path->starts_with("//"));
    require(path->find('\\') == std::string::npos && path->find("://") == std::string::npos);
  }
  static_cast<void>(zelkor::decode_picture_base64(input));
  static_cast<void>(zelkor::media_type_fault(input));

  zelkor::MenuItem item;
  item.name = std::string(input);
  if (auto text = zelkor::view_json(item)) {
    const json back = json::parse(*text, nullptr, false);
    require(!back.is_discarded() && back["name"] == item.name);
  } else {
    require(!zelkor::is_valid_utf8(input));
  }
  return 0;
}

/*
 * Rejects a call with a plain text as a compact JSON string, replacing invalid UTF-8 with U+FFFD
 * rather than throwing.
 */
#include "surface/command_call.h"

#include <nlohmann/json.hpp>

namespace zelkor {

CommandAnswer CommandAnswer::reject_text(std::string_view text) {
  return reject(json_string_text(text));
}

std::string json_string_text(std::string_view text) {
  return nlohmann::json(std::string(text))
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace zelkor

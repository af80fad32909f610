/*
 * Rejects a call with a plain text, written as a JSON string by the replacing writer so that
 * invalid UTF-8 cannot break the answer.
 */
#include "surface/command_answer.h"

#include <nlohmann/json.hpp>

#include "core/json_text.h"

namespace zelkor {

CommandAnswer CommandAnswer::reject_text(std::string_view text) {
  return reject(json_string_text(text));
}

std::string json_string_text(std::string_view text) {
  return write_json_text_replacing(nlohmann::json(std::string(text)));
}

}  // namespace zelkor

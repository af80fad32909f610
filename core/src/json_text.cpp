/*
 * Wraps the JSON library's text conversion so that failures become AppError results instead of
 * exceptions, with variants that replace bad bytes instead of failing.
 */
#include "core/json_text.h"

namespace zelkor {

Result<std::string> write_json_text(const nlohmann::json& value) {
  try {
    // dump throws when a string is not valid UTF-8. That exception, like a parse error in
    // read_json_text, becomes an internal error carrying the library's message.
    return value.dump();
  } catch (const nlohmann::json::exception& error) {
    return fail(AppError::internal(error.what()));
  }
}

Result<std::string> write_json_text(const nlohmann::ordered_json& value) {
  try {
    return value.dump();
  } catch (const nlohmann::ordered_json::exception& error) {
    return fail(AppError::internal(error.what()));
  }
}

Result<nlohmann::json> read_json_text(std::string_view text) {
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& error) {
    return fail(AppError::internal(error.what()));
  }
}

std::string write_json_text_replacing(const nlohmann::json& value) {
  // Compact output in which invalid UTF-8 bytes are replaced by U+FFFD, so this form does not fail
  // on bad text.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string write_json_text_replacing(const nlohmann::ordered_json& value) {
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace zelkor

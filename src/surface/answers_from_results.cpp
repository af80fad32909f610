/*
 * Turns routine results into CommandAnswers. A value is written as JSON text and resolved, and an
 * AppError is serialised and rejected. When the writer itself fails, the answer becomes a rejected
 * JSON string holding the writer's own message.
 */
#include "surface/answers_from_results.h"

#include <cstdio>
#include <string>

#include "core/json_text.h"

namespace zelkor {

CommandAnswer answer_error(const AppError& error) {
  // The technical words never reach the cashier's text; they go to the program's log, so that
  // whoever looks into a failure finds them beside the code the page received.
  if (!error.detail().empty()) {
    // Logged only when the error carries detail, as one stderr line that pairs the code with it.
    const std::string code = app_error_code(error);
    std::fprintf(stderr, "zelkor: %s: %s\n", code.c_str(), error.detail().c_str());
  }
  auto text = write_json_text(serialize_app_error(error));
  // If the error object itself cannot be written, the writer's own message goes out as a plain
  // string instead, so the call is still rejected.
  if (!text) return CommandAnswer::reject_text(text.error().payload());
  return CommandAnswer::reject(std::move(*text));
}

CommandAnswer answer_json_value(const nlohmann::json& value) {
  auto text = write_json_text(value);
  if (!text) return CommandAnswer::reject_text(text.error().payload());
  return CommandAnswer::resolve(std::move(*text));
}

CommandAnswer answer_json_text(Result<std::string> text) {
  if (!text) return CommandAnswer::reject_text(app_error_text(text.error()));
  return CommandAnswer::resolve(std::move(*text));
}

CommandAnswer answer_null() { return CommandAnswer::resolve("null"); }

CommandAnswer answer_bool(bool value) { return CommandAnswer::resolve(value ? "true" : "false"); }

CommandAnswer answer_text(std::string_view text) {
  return answer_json_value(nlohmann::json(std::string(text)));
}

CommandAnswer answer_bytes(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  // Each byte needs at most three digits and a comma, plus two brackets in all; for example the
  // bytes 1 and 255 become [1,255].
  out.reserve(bytes.size() * 4 + 2);
  out.push_back('[');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) out.push_back(',');
    out.append(std::to_string(bytes[i]));
  }
  out.push_back(']');
  return CommandAnswer::resolve(std::move(out));
}

CommandAnswer answer_done(const Result<void>& result) {
  // A failure answers with the error object; success resolves with JSON null.
  if (!result) return answer_error(result.error());
  return answer_null();
}

}  // namespace zelkor

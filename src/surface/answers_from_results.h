// The answers of the command routines made from their results (the answer value itself is
// CommandAnswer, command_answer.h): a result serialised to its JSON text and resolved, or an
// AppError serialised to its JSON object and rejected. When a result or an error cannot be
// serialised (a text that is not valid UTF-8), the call is rejected with a JSON string holding
// the serialiser's own text instead.
// Pure functions apart from that log line; safe from any thread.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "core/app_error.h"
#include "surface/argument_reader.h"
#include "surface/command_answer.h"
#include "surface/view_json.h"

namespace zelkor {

// The AppError object: "code", "message", a server-coded error's other detail members and the
// technical "detail", in the byte order of their names. The detail is also written to the
// program's log (stderr), one line with the code.
CommandAnswer answer_error(const AppError& error);

// A value the serialiser writes strictly (invalid UTF-8 fails the answer).
CommandAnswer answer_json_value(const nlohmann::json& value);
// A JSON text that a record writer made; a writer's failure rejects with its text.
CommandAnswer answer_json_text(Result<std::string> text);

CommandAnswer answer_null();
CommandAnswer answer_bool(bool value);
CommandAnswer answer_text(std::string_view text);
CommandAnswer answer_bytes(const std::vector<std::uint8_t>& bytes);

// The first refused argument of a routine's reading: the shell's own invalid-argument text.
inline CommandAnswer refused(const ArgumentReader& reader) {
  return CommandAnswer::reject_text(reader.refusal());
}

// A view record (or a list of them), or the operation's error.
template <class T>
CommandAnswer answer_view(const Result<T>& result) {
  if (!result) return answer_error(result.error());
  return answer_json_text(view_json(*result));
}

// Null, or the operation's error.
CommandAnswer answer_done(const Result<void>& result);

}  // namespace zelkor

#include "api/answer_decoding.h"

#include "api/envelope.h"
#include "core/text.h"

namespace zelkor {

AppError read_api_error(std::uint16_t status, const std::optional<nlohmann::json>& data) {
  static const nlohmann::json kNull;
  const nlohmann::json& value = data ? *data : kNull;
  std::string message(kRefusedFallbackText);
  if (value.is_object()) {
    if (auto it = value.find("message"); it != value.end() && it->is_string()) {
      message = it->get<std::string>();
    }
    if (auto it = value.find("code"); it != value.end() && it->is_string()) {
      std::string code = trimmed(it->get_ref<const std::string&>());
      if (!code.empty()) return AppError::server_coded(std::move(message), std::move(code), value);
    }
  }
  switch (status) {
    case 401:
      return AppError::unauthorized();
    case 404:
      return AppError::validation(std::string(kNotFoundText));
    case 429:
      return AppError::locked();
    default:
      return AppError::validation(std::move(message));
  }
}

Result<nlohmann::json> decode_envelope(const HttpAnswer& answer) {
  auto envelope = read_envelope(answer.body);
  if (!envelope) {
    return fail(AppError::protocol(std::string(kUnreadableAnswerPrefix) + envelope.error()));
  }
  if (!envelope->success) return fail(read_api_error(answer.status, envelope->data));
  if (!envelope->data || envelope->data->is_null()) {
    return fail(AppError::protocol(std::string(kNoDataText)));
  }
  return std::move(*envelope->data);
}

Result<PullResponse> decode_pull_response(const HttpAnswer& answer) {
  return decode_record<PullResponse>(
      answer, [](nlohmann::json value) { return pull_response_from_value(std::move(value)); });
}

}  // namespace zelkor

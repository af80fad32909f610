#include "api/answer_decoding.h"

#include <utility>

#include "api/envelope.h"
#include "core/core_texts.h"
#include "core/text.h"
#include "time_util/time_util.h"

namespace zelkor {

namespace {

// The technical words of an answer that did not read: its HTTP status and the reader's message.
std::string status_detail(std::uint16_t status, std::string_view message) {
  std::string text = "HTTP " + std::to_string(status);
  if (!message.empty()) {
    text += ": ";
    text += message;
  }
  return text;
}

// What a refusal at `status` means, in Persian, for a server message the cashier cannot read.
std::string refusal_text(std::uint16_t status) {
  if (status >= 500) return std::string(kServerFailedText);
  switch (status) {
    case 401:
      return std::string(kUnauthorizedText);
    case 403:
      return std::string(kRefusedForbiddenText);
    case 404:
      return std::string(kRefusedMissingText);
    case 429:
      return std::string(kRefusedTooManyText);
    default:
      return std::string(kRefusedFallbackText);
  }
}

}  // namespace

AppError read_api_error(std::uint16_t status, const std::optional<nlohmann::json>& data) {
  static const nlohmann::json kNull;
  const nlohmann::json& value = data ? *data : kNull;
  std::string message(kRefusedFallbackText);
  // The server's own words when they are not Persian: the cashier reads what the status means,
  // the words stay with the error as its detail.
  std::string detail;
  if (value.is_object()) {
    if (auto it = value.find("message"); it != value.end() && it->is_string()) {
      message = it->get<std::string>();
      if (!message.empty() && !reads_as_persian(message)) {
        detail = std::exchange(message, refusal_text(status));
      }
    }
    if (auto it = value.find("code"); it != value.end() && it->is_string()) {
      std::string code = trimmed(it->get_ref<const std::string&>());
      if (!code.empty()) {
        return AppError::server_coded(std::move(message), std::move(code), value, status)
            .with_detail(std::move(detail));
      }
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
      return AppError::validation(std::move(message)).with_detail(std::move(detail));
  }
}

Result<nlohmann::json> decode_envelope(const HttpAnswer& answer) {
  auto envelope = read_envelope(answer.body);
  if (!envelope) {
    const bool failed = answer.status >= 400;
    AppError error =
        AppError::protocol(std::string(failed ? kServerFailedText : kUnreadableAnswerText))
            .with_detail(status_detail(answer.status, envelope.error()));
    // A page that is not the server's envelope at a 5xx (a gateway's "bad gateway" or "timed
    // out") or at a success says nothing of what the server did: the request may have been
    // carried out.
    const bool unsaid = answer.status >= 500 || answer.status < 300;
    return fail(unsaid ? std::move(error).with_delivery(Delivery::lost) : std::move(error));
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

// The fixed steps by which a received answer becomes the expected data or an AppError: read the
// envelope, turn a refusal into its error, demand data, read the data as the caller's record.
// The HTTP status matters only for a refusal.
// Thread contract: pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

#include "api/api_client.h"
#include "api/api_texts.h"
#include "core/app_error.h"
#include "core/pull_response.h"

namespace zelkor {

// The error of a refused answer (success false): a server-coded error when the data carries a
// code that is not blank, else by HTTP status (401 unauthorized, 404 not found, 429 locked,
// other statuses validation with the server's message or the fallback). A message that is not
// Persian is told by what its status means, the message itself kept as the error's detail.
AppError read_api_error(std::uint16_t status, const std::optional<nlohmann::json>& data);

// The answer's data as a plain JSON value (never null).
Result<nlohmann::json> decode_envelope(const HttpAnswer& answer);

// The answer's data read by `reader`, a function of a JSON value (consumed) giving
// Expected<T, std::string>; a reading failure is a protocol error whose detail is its message.
template <class T, class Reader>
Result<T> decode_record(const HttpAnswer& answer, Reader&& reader) {
  nlohmann::json data = ZELKOR_TRY(decode_envelope(answer));
  Expected<T, std::string> record = std::forward<Reader>(reader)(std::move(data));
  if (!record) {
    return fail(AppError::protocol(std::string(kUnknownShapeText)).with_detail(record.error()));
  }
  return std::move(*record);
}

// The data of the sync pull and the catalog snapshot, read as a PullResponse.
Result<PullResponse> decode_pull_response(const HttpAnswer& answer);

}  // namespace zelkor

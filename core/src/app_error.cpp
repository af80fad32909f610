/*
 * Builds AppError values through one named constructor per kind and turns an error into its code,
 * its display text and a JSON object. The "told" constructors mark the text as whole, so
 * app_error_text returns it without the kind's prefix. The rvalue with_ methods add a detail,
 * reason or delivery in a chain. serialize_app_error joins app_error_code and app_error_text with
 * the server's details and these optional fields.
 */
#include "core/app_error.h"

#include <utility>

#include "core/core_texts.h"

namespace zelkor {

AppError AppError::storage(std::string text) { return {ErrorKind::storage, std::move(text)}; }
AppError AppError::network(std::string text) { return {ErrorKind::network, std::move(text)}; }
// Setting told_whole_ makes app_error_text return the text alone, without kStoragePrefix before
// it.
AppError AppError::storage_told(std::string text) {
  AppError error{ErrorKind::storage, std::move(text)};
  error.told_whole_ = true;
  return error;
}
// Built on a temporary, so the detail is moved in through the rvalue with_detail.
AppError AppError::network(std::string text, std::string detail) {
  return AppError{ErrorKind::network, std::move(text)}.with_detail(std::move(detail));
}
AppError AppError::network_told(std::string text, std::string detail) {
  AppError error = network(std::move(text), std::move(detail));
  error.told_whole_ = true;
  return error;
}
AppError AppError::protocol(std::string text) { return {ErrorKind::protocol, std::move(text)}; }
AppError AppError::unauthorized() { return {ErrorKind::unauthorized, {}}; }
AppError AppError::unauthorized(std::string text) {
  return {ErrorKind::unauthorized, std::move(text)};
}
AppError AppError::locked() { return {ErrorKind::locked, {}}; }
AppError AppError::locked(std::string text) { return {ErrorKind::locked, std::move(text)}; }
AppError AppError::offline_blocked() { return {ErrorKind::offline_blocked, {}}; }
AppError AppError::not_allowed() { return {ErrorKind::not_allowed, {}}; }
AppError AppError::update_required() { return {ErrorKind::update_required, {}}; }
AppError AppError::validation(std::string text) { return {ErrorKind::validation, std::move(text)}; }
AppError AppError::internal(std::string text) { return {ErrorKind::internal, std::move(text)}; }

// The message becomes the payload, and the code is what app_error_code reports for this kind in
// place of a fixed name.
AppError AppError::server_coded(std::string message, std::string code, nlohmann::json details) {
  AppError error{ErrorKind::server_coded, std::move(message)};
  error.code_ = std::move(code);
  error.details_ = std::move(details);
  return error;
}

// The stored status is what refuses_session compares with 401.
AppError AppError::server_coded(std::string message, std::string code, nlohmann::json details,
                                std::uint16_t http_status) {
  AppError error = server_coded(std::move(message), std::move(code), std::move(details));
  error.http_status_ = http_status;
  return error;
}

// Rvalue-qualified, so it applies only to a temporary or moved error: a chain such as
// network(t).with_reason(r) moves one value along without copying it.
AppError AppError::with_detail(std::string detail) && {
  detail_ = std::move(detail);
  return std::move(*this);
}

AppError AppError::with_reason(std::string reason) && {
  reason_ = std::move(reason);
  return std::move(*this);
}

AppError AppError::with_delivery(Delivery delivery) && {
  delivery_ = delivery;
  return std::move(*this);
}

std::string app_error_code(const AppError& error) {
  switch (error.kind()) {
    case ErrorKind::storage:
      return "storage";
    case ErrorKind::network:
      return "network";
    case ErrorKind::protocol:
      return "protocol";
    case ErrorKind::unauthorized:
      return "unauthorized";
    case ErrorKind::locked:
      return "locked";
    case ErrorKind::offline_blocked:
      return "offline_blocked";
    case ErrorKind::not_allowed:
      return "not_allowed";
    case ErrorKind::server_coded:
      return error.server_code();
    case ErrorKind::update_required:
      return "update_required";
    case ErrorKind::validation:
      return "validation";
    case ErrorKind::internal:
      return "internal";
  }
  // Reached only for a kind value outside the enumerators, such as one cast from an integer.
  return "internal";
}

std::string app_error_text(const AppError& error) {
  // Each prefixed kind puts its fixed prefix before the payload, unless the error was built as
  // told whole.
  auto prefixed = [&](std::string_view prefix) {
    if (error.told_whole()) return error.payload();
    std::string text(prefix);
    text += error.payload();
    return text;
  };
  switch (error.kind()) {
    case ErrorKind::storage:
      return prefixed(kStoragePrefix);
    case ErrorKind::network:
      return prefixed(kNetworkPrefix);
    case ErrorKind::protocol:
      return prefixed(kProtocolPrefix);
    case ErrorKind::internal:
      return prefixed(kInternalPrefix);
    case ErrorKind::unauthorized:
      // An empty payload falls back to the kind's fixed text; the offline, not-allowed and update
      // kinds below ignore the payload.
      return error.payload().empty() ? std::string(kUnauthorizedText) : error.payload();
    case ErrorKind::locked:
      return error.payload().empty() ? std::string(kLockedText) : error.payload();
    case ErrorKind::offline_blocked:
      return std::string(kOfflineBlockedText);
    case ErrorKind::not_allowed:
      return std::string(kNotAllowedText);
    case ErrorKind::update_required:
      return std::string(kUpdateRequiredText);
    // Server-coded and validation texts are shown exactly as stored, with no prefix.
    case ErrorKind::server_coded:
    case ErrorKind::validation:
      return error.payload();
  }
  return error.payload();
}

nlohmann::json serialize_app_error(const AppError& error) {
  nlohmann::json out = nlohmann::json::object();
  out["message"] = app_error_text(error);
  out["code"] = app_error_code(error);
  // Every key of an object details is copied except code and message, so the server's details
  // cannot replace the computed two; non-object details add nothing.
  if (error.kind() == ErrorKind::server_coded && error.details().is_object()) {
    for (const auto& [name, value] : error.details().items()) {
      if (name != "code" && name != "message") out[name] = value;
    }
  }
  // A "detail" key taken from the server's details wins over detail(), which is only added when
  // the key is absent.
  if (!error.detail().empty() && !out.contains("detail")) out["detail"] = error.detail();
  // Any other delivery value adds no field.
  if (error.delivery() == Delivery::not_sent) out["delivery"] = "not_sent";
  if (error.delivery() == Delivery::unreached) out["delivery"] = "unreached";
  if (error.delivery() == Delivery::lost) out["delivery"] = "lost";
  if (!error.reason().empty()) out["reason"] = error.reason();
  return out;
}

bool refuses_session(const AppError& error) {
  // Unauthorized always refuses the session; a server-coded error refuses it only when its HTTP
  // status is 401.
  if (error.kind() == ErrorKind::unauthorized) return true;
  return error.kind() == ErrorKind::server_coded && error.http_status() == 401;
}

}  // namespace zelkor

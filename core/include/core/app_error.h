// AppError: the one error of the native side. A closed set of kinds, each with its payload, its
// machine-readable code and a Persian display text shown to the cashier unchanged. Any error may
// also carry a technical detail (a library's or the server's own words, a system code): it is
// never part of the display text; the JSON form carries it as its member "detail", for the
// program's log and for a support line apart from the message.
// An AppError is an immutable value; it holds no reference to anything else.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "core/result.h"

namespace zelkor {

enum class ErrorKind : std::uint8_t {
  storage,
  network,
  protocol,
  unauthorized,
  locked,
  offline_blocked,
  not_allowed,
  server_coded,
  update_required,
  validation,
  internal,
};

// What became of a request to the server whose answer did not say whether it was carried out.
// `unknown` is every other error; `not_sent` a request refused before anything left the
// register (nothing happened: a full queue, a client, a header or a form that could not be
// built); `unreached` one that never left because the server could not be reached (the
// connection refused, the address not found, no secure link): nothing happened, and the server
// is out of reach; `lost` one whose answer never said what happened (no answer, a cut, a
// time-out, a gateway's page instead of the server's envelope, an answer past the bound): it may
// have been carried out.
enum class Delivery : std::uint8_t { unknown, not_sent, unreached, lost };

class AppError {
 public:
  static AppError storage(std::string text);
  // A storage failure of one of the store's folders or files told whole by `text`: the store
  // itself is fine, so the display text is `text` alone, without the storage prefix; the code
  // stays "storage".
  static AppError storage_told(std::string text);
  static AppError network(std::string text);
  // A failed connection told in Persian (`text`), the HTTP client's own words kept apart as
  // `detail` for whoever looks into it: the error's JSON carries them as its member "detail".
  static AppError network(std::string text, std::string detail);
  // A request the register itself held back, told whole by `text` without the network prefix
  // (the server was never asked, so nothing says the link failed); the code stays "network".
  static AppError network_told(std::string text, std::string detail);
  static AppError protocol(std::string text);
  static AppError unauthorized();
  // Unauthorized with a text of its own (the server refused this device's session); the code
  // stays "unauthorized".
  static AppError unauthorized(std::string text);
  static AppError locked();
  // Locked with a text of its own (how long the lock-out lasts); the code stays "locked".
  static AppError locked(std::string text);
  static AppError offline_blocked();
  static AppError not_allowed();
  static AppError server_coded(std::string message, std::string code, nlohmann::json details);
  // The same, refused at `http_status` (kept for the caller to tell a refused session apart; it
  // is not part of the JSON form).
  static AppError server_coded(std::string message, std::string code, nlohmann::json details,
                               std::uint16_t http_status);
  static AppError update_required();
  static AppError validation(std::string text);
  static AppError internal(std::string text);

  ErrorKind kind() const { return kind_; }
  // The text payload: the description for storage, network, protocol, validation and internal;
  // the server's message for server_coded; the lock-out's own text for locked, when it has one;
  // empty for the kinds without payload.
  const std::string& payload() const { return text_; }
  // server_coded only: the trimmed server code and the refused answer's whole data value; a
  // network error with a detail: {"detail": the HTTP client's words}.
  const std::string& server_code() const { return code_; }
  const nlohmann::json& details() const { return details_; }
  // server_coded only: the HTTP status of the refusal when it is known, else 0.
  std::uint16_t http_status() const { return http_status_; }
  // True for an error told whole (storage_told, network_told).
  bool told_whole() const { return told_whole_; }
  // The technical words kept apart from the display text; empty when there are none.
  const std::string& detail() const { return detail_; }
  // This error with `detail` as its technical words.
  AppError with_detail(std::string detail) &&;
  // What became of the request this error answers; the JSON form carries it as "delivery".
  Delivery delivery() const { return delivery_; }
  AppError with_delivery(Delivery delivery) &&;
  // Which of a kind's refusals this is, for a caller that acts on one of them (an order edit
  // refused because the order changed since it was opened: "order_changed"); empty for the
  // rest. The JSON form carries it as "reason"; the display text does not change.
  const std::string& reason() const { return reason_; }
  AppError with_reason(std::string reason) &&;

  bool operator==(const AppError&) const = default;

 private:
  AppError(ErrorKind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

  ErrorKind kind_;
  std::string text_;
  std::string code_;
  nlohmann::json details_;
  std::string detail_;
  std::string reason_;
  std::uint16_t http_status_ = 0;
  Delivery delivery_ = Delivery::unknown;
  bool told_whole_ = false;  // the text is shown without the kind's prefix
};

template <class T>
using Result = Expected<T, AppError>;

// The code the front end receives: the kind's name, or the server's code for server_coded.
std::string app_error_code(const AppError& error);
// The Persian display text.
std::string app_error_text(const AppError& error);
// True when the server refused this device's session: unauthorized from the server, or a coded
// refusal at HTTP status 401.
bool refuses_session(const AppError& error);
// {"code", "message", ...details members, "detail" when there is one, "delivery" ("not_sent" or
// "lost") when it is known, "reason" when there is one} with members in byte order of their names.
// A server-coded error's own "detail" member, when its details have one, stands for the technical
// words.
nlohmann::json serialize_app_error(const AppError& error);

}  // namespace zelkor

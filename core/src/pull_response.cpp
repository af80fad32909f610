/*
 * Turns a decoded JSON value from a pull into a PullResponse by handing it to one shared record
 * reader, which maps each named member onto its field and falls back to the field's default where
 * the member is absent.
 */
#include "core/pull_response.h"

#include "core/json_read.h"

namespace zelkor {

namespace {

// No member is required: an empty object or array reads as a record with nothing in it.
const RecordReader<PullResponse>& pull_response_reader() {
  using namespace json_read;
  // Built on first use and kept for the process; C++ makes that first initialisation thread-safe.
  static const auto reader =
      RecordReader<PullResponse>("PullResponse")
          .with_default("profile", &PullResponse::profile, optional(text))
          .with_default("allowlist", &PullResponse::allowlist, text_list)
          .with_default("cursor", &PullResponse::cursor, optional(text))
          .with_default("server_time", &PullResponse::server_time, optional(text))
          .with_default("orders", &PullResponse::orders, value_list)
          .with_default("expenses", &PullResponse::expenses, value_list)
          .with_default("menu", &PullResponse::menu, value_list)
          .with_default("limits", &PullResponse::limits, optional(any_value));
  return reader;
}

}  // namespace

Expected<PullResponse, std::string> pull_response_from_value(nlohmann::json value) {
  return pull_response_reader().read(std::move(value));
}

}  // namespace zelkor

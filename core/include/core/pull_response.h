// PullResponse: the server's answer to a sync pull and to the catalog snapshot. Declared with the
// core because the sync round's transport returns it; read from JSON by the strict record rule.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"

namespace zelkor {

struct PullResponse {
  std::optional<std::string> profile;
  std::vector<std::string> allowlist;
  std::optional<std::string> cursor;
  std::optional<std::string> server_time;
  std::vector<nlohmann::json> orders;
  std::vector<nlohmann::json> expenses;
  std::vector<nlohmann::json> menu;
  std::optional<nlohmann::json> limits;
};

// Consumes the value; a failure carries the reader's message text.
Expected<PullResponse, std::string> pull_response_from_value(nlohmann::json value);

}  // namespace zelkor

// Reading of multipart/form-data bodies (RFC 7578) as the test server receives them from the
// panel form relay. Pure functions; safe from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace zelkor::test_support {

struct FormPart {
  std::string name;
  std::optional<std::string> filename;
  std::optional<std::string> content_type;
  std::string data;
};

// The boundary parameter of a "multipart/form-data; boundary=..." header value, quoted or not.
std::optional<std::string> multipart_boundary(std::string_view content_type);

// The parts in the order sent; a body that does not follow the format fails with a reason.
Expected<std::vector<FormPart>, std::string> parse_multipart(std::string_view body,
                                                             std::string_view boundary);

}  // namespace zelkor::test_support

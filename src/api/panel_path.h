// The checks the panel relay applies before anything reaches the server: the relayed path, the
// business service as a path segment, and the picture's media type and Base64 text.
// Nothing is decoded or normalised; a path either passes unchanged (with one leading "/") or is
// refused.
// Thread contract: pure functions; safe from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/app_error.h"
#include "core/base64.h"

namespace zelkor {

// The path to send after the business service, or AppError validation with the relative-path
// or invalid-path text. Percent-encoded dots, slashes and backslashes are refused, since a
// server that decodes before routing would read them as the parts refused here.
Result<std::string> sanitize_panel_path(std::string_view path);

// True for one safe path segment: ASCII letters, digits, ".", "_" and "-", and neither "." nor
// "..". The business service is inserted into panel paths only when it is one.
bool is_safe_path_segment(std::string_view text);

// None when `text` is a media type ("type/subtype" with optional "; name=value" parameters, as
// HTTP writes them); otherwise what is wrong with it.
std::optional<std::string> media_type_fault(std::string_view text);

// Standard padded Base64; on failure the decoder's message ("Invalid padding", ...).
Expected<Bytes, std::string> decode_picture_base64(std::string_view text);

}  // namespace zelkor

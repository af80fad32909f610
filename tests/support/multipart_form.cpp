/*
 * Reads multipart/form-data bodies: multipart_boundary takes the boundary parameter from a
 * Content-Type value, and parse_multipart uses it to split a body into FormParts in the order
 * sent. Both rely on parameter to read ";"-separated name=value pairs, with surrounding double
 * quotes removed. Parsing walks forward from one delimiter to the next, reading each part's header
 * lines and keeping the bytes up to the CRLF that comes before the next delimiter.
 */
#include "multipart_form.h"

#include "http_message.h"

namespace zelkor::test_support {
namespace {

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The value of `key` among the ";"-separated parameters of a header value.
std::optional<std::string> parameter(std::string_view value, std::string_view key) {
  // Starts after the first ";", so the leading media type is never read as a parameter; for
  // `form-data; name="a"` the key "name" gives a.
  std::size_t at = value.find(';');
  while (at != std::string_view::npos) {
    const std::size_t next = value.find(';', at + 1);
    const std::string_view item = trim(value.substr(at + 1, next - at - 1));
    const std::size_t equals = item.find('=');
    if (equals != std::string_view::npos && iequals(trim(item.substr(0, equals)), key)) {
      std::string_view raw = trim(item.substr(equals + 1));
      // Quotes are removed only when they stand at both ends; a lone quote stays in the value.
      if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') {
        raw = raw.substr(1, raw.size() - 2);
      }
      return std::string(raw);
    }
    at = next;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> multipart_boundary(std::string_view content_type) {
  // Only the text before the first ";" is compared, without ASCII case.
  const std::string_view type = trim(content_type.substr(0, content_type.find(';')));
  if (!iequals(type, "multipart/form-data")) return std::nullopt;
  auto boundary = parameter(content_type, "boundary");
  // A boundary given as "" or as nothing counts as absent.
  if (!boundary || boundary->empty()) return std::nullopt;
  return boundary;
}

Expected<std::vector<FormPart>, std::string> parse_multipart(std::string_view body,
                                                             std::string_view boundary) {
  const std::string delimiter = "--" + std::string(boundary);
  std::vector<FormPart> parts;
  // Anything before the first delimiter is skipped as preamble.
  std::size_t at = body.find(delimiter);
  if (at == std::string_view::npos) return fail(std::string("no opening boundary"));
  for (;;) {
    at += delimiter.size();
    // "--" right after a delimiter closes the body; any epilogue after it is ignored. For
    // "--b\r\n...\r\n\r\nhi\r\n--b--" this returns after one part.
    if (body.substr(at, 2) == "--") return parts;  // closing delimiter
    if (body.substr(at, 2) != "\r\n") return fail(std::string("boundary not followed by CRLF"));
    at += 2;
    const std::size_t head_end = body.find("\r\n\r\n", at);
    if (head_end == std::string_view::npos) return fail(std::string("part without headers end"));
    // The data ends at the CRLF that precedes the next delimiter, so that CRLF belongs to the
    // delimiter and not to the data.
    const std::size_t next = body.find("\r\n" + delimiter, head_end + 4);
    if (next == std::string_view::npos) return fail(std::string("part without closing boundary"));

    FormPart part;
    std::string_view headers = body.substr(at, head_end - at);
    while (!headers.empty()) {
      const std::size_t line_end = headers.find("\r\n");
      const std::string_view line = headers.substr(0, line_end);
      // The last header line has no CRLF of its own, because head_end cut it off, so headers
      // becomes empty and the loop ends.
      headers =
          line_end == std::string_view::npos ? std::string_view{} : headers.substr(line_end + 2);
      const std::size_t colon = line.find(':');
      if (colon == std::string_view::npos) return fail(std::string("malformed part header"));
      const std::string_view name = trim(line.substr(0, colon));
      const std::string_view value = trim(line.substr(colon + 1));
      if (iequals(name, "Content-Disposition")) {
        // A part without a name parameter gets an empty name, and a second Content-Disposition
        // header replaces the first.
        part.name = parameter(value, "name").value_or("");
        part.filename = parameter(value, "filename");
      } else if (iequals(name, "Content-Type")) {
        part.content_type = std::string(value);
      }
    }
    part.data = std::string(body.substr(head_end + 4, next - head_end - 4));
    parts.push_back(std::move(part));
    // This moves past the CRLF to the start of the delimiter, which the next pass then skips by
    // its size.
    at = next + 2;
  }
}

}  // namespace zelkor::test_support

#include "print_server/print_exchange.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <vector>

#include "print_server/print_request.h"
#include "print_server/print_server_texts.h"

namespace zelkor {
namespace {

// Body reads may take more than a head read: the size of one read only bounds memory.
constexpr std::size_t kBodyReadSize = 64 * 1024;

std::array<unsigned char, crypto_generichash_BYTES> digest_of(std::string_view text) {
  std::array<unsigned char, crypto_generichash_BYTES> out{};
  crypto_generichash(out.data(), out.size(), reinterpret_cast<const unsigned char*>(text.data()),
                     text.size(), nullptr, 0);
  return out;
}

// Settings for this request; a store that cannot be read gives the defaults, whose empty
// token refuses every print.
PrintSettings settings_or_defaults(PrintSettingsSource& source) {
  auto loaded = source.load();
  return loaded ? std::move(*loaded) : default_print_settings();
}

}  // namespace

bool tokens_match(std::string_view stored, std::string_view presented) {
  if (stored.empty()) return false;
  const auto a = digest_of(stored);
  const auto b = digest_of(presented);
  return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

Expected<PrintAnswer, std::string> answer_print_request(ByteSource& source,
                                                        PrintSettingsSource& settings_source,
                                                        RawPrinter& printer) {
  HeadReader reader;
  std::array<std::uint8_t, kPrintReadSize> chunk{};
  while (reader.state() == HeadReader::State::reading) {
    const std::size_t got = ZELKOR_TRY(source.read(chunk));
    if (got == 0) {
      reader.end_of_input();
    } else {
      reader.feed(ByteView(chunk.data(), got));
    }
  }
  source.head_complete();
  if (reader.state() == HeadReader::State::too_large) {
    return refusal_answer(431, kHeadTooLargeText);
  }

  const RequestHead head = parse_request_head(reader.head_bytes());
  switch (route_of(head)) {
    case PrintRoute::options:
      return no_content_answer();
    case PrintRoute::status:
      return status_answer(settings_or_defaults(settings_source));
    case PrintRoute::not_found:
      return refusal_answer(404, kRouteNotFoundText);
    case PrintRoute::print:
      break;
  }

  const PrintSettings settings = settings_or_defaults(settings_source);
  if (!tokens_match(settings.local_print_token, presented_token(head))) {
    return refusal_answer(401, kTokenRefusedText);
  }
  // Only Content-Length framing is understood; a transfer coding would be printed as data.
  if (head.header("transfer-encoding") != nullptr) {
    return refusal_answer(400, kEmptyContentText);
  }
  // Two lengths, even equal ones, leave the framing in doubt (a proxy in between may have read
  // the other): the request is refused whole rather than printed by a guess.
  if (head.header_count("content-length") > 1) return refusal_answer(400, kLengthRepeatedText);
  const std::string* length_text = head.header("content-length");
  const auto declared = length_text ? parse_content_length(*length_text) : std::nullopt;
  if (!declared || *declared == 0) return refusal_answer(400, kEmptyContentText);
  if (*declared > kPrintBodyLimit) return refusal_answer(413, kContentTooLargeText);

  const auto wanted = static_cast<std::size_t>(*declared);
  const ByteView already = reader.rest();
  std::vector<std::uint8_t> body(
      already.begin(),
      already.begin() + static_cast<std::ptrdiff_t>(std::min(already.size(), wanted)));
  std::vector<std::uint8_t> more(kBodyReadSize);
  while (body.size() < wanted) {
    const std::size_t room = std::min(more.size(), wanted - body.size());
    const std::size_t got = ZELKOR_TRY(source.read(std::span(more.data(), room)));
    // A body cut short would print a broken job and spoil the next receipt: print nothing.
    if (got == 0) return refusal_answer(400, kEmptyContentText);
    body.insert(body.end(), more.begin(), more.begin() + static_cast<std::ptrdiff_t>(got));
  }

  source.body_complete();
  if (auto printed = printer.print_raw(settings.printer_name, body); !printed) {
    return refusal_answer(500, app_error_text(printed.error()));
  }
  return printed_answer(body.size(), settings.printer_name);
}

}  // namespace zelkor

// One request and its answer on the local print server, apart from the socket: the bytes come
// from a ByteSource, the settings from a PrintSettingsSource (loaded afresh for every request
// that needs them) and prints go to a RawPrinter. The connection code feeds it a socket; the
// fuzz target and tests feed it memory.
// Thread contract: no state of its own; the sources and the printer must be safe to use from
// the calling thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "print_server/print_answer.h"
#include "printing/print_settings_meta.h"
#include "printing/raw_printer.h"

namespace zelkor {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads at most out.size() bytes: how many came, 0 once the client ended its sending side,
  // or the error (a time-out included) as text.
  virtual Expected<std::size_t, std::string> read(std::span<std::uint8_t> out) = 0;
  // The request's head has been read whole (the exchange calls it once, before routing).
  virtual void head_complete() {}
  // A print's body has been read whole: the print begins (called once, before it).
  virtual void body_complete() {}
};

// True when the stored token is not empty and the presented one equals it byte for byte; the
// comparison takes the same time wherever the texts differ.
bool tokens_match(std::string_view stored, std::string_view presented);

// Reads one request, routes it and gives the answer to write. A read error ends the exchange
// with that error and no answer.
Expected<PrintAnswer, std::string> answer_print_request(ByteSource& source,
                                                        PrintSettingsSource& settings,
                                                        RawPrinter& printer);

}  // namespace zelkor

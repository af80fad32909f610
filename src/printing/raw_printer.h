// RawPrinter: the seam through which every print reaches a printer. One call makes one raw
// document on the named printer holding exactly the given bytes; the printer list names the
// installed printers and the default one. CupsRawPrinter is the real one; the tests' in-memory
// one is FakeRawPrinter in the testing library (tests/testing).
// Thread contract: implementations keep no state between calls (the fake guards its record
// with its own mutex) and may be called from any thread at the same time.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_error.h"

namespace zelkor {

// The name every raw document carries in the printer's queue.
inline constexpr std::string_view kRawDocumentName = "Zelkor POS Receipt";

using ByteView = std::span<const std::uint8_t>;

// The largest job handed in from outside (the local print server's body, a cloud print job's
// bytes): 2 MiB, far above any receipt, so a runaway job never ties up the printer.
inline constexpr std::size_t kOutsideJobLimit = 2097152;

struct PrinterList {
  std::vector<std::string> printers;  // ascending byte order, no two equal
  std::optional<std::string> default_printer;

  bool operator==(const PrinterList&) const = default;
};

// {"printers":[...],"default":name or null}, compact, members in that order.
std::string printer_list_json(const PrinterList& list);

// Drops names that are empty or only white space, sorts by bytes and removes repeats. Names
// are otherwise kept exactly as given.
std::vector<std::string> sorted_printer_names(std::vector<std::string> names);

class RawPrinter {
 public:
  using Clock = std::chrono::steady_clock;

  virtual ~RawPrinter() = default;

  // One raw document on `printer` holding the parts one after another, written piece by piece
  // so a large job need not sit in memory as one buffer. Blocks until the system has taken
  // the whole document. Fails with a validation AppError carrying one of the texts above.
  virtual Result<void> print_parts(std::string_view printer, std::span<const ByteView> parts) = 0;

  // The same, giving up by `deadline` at the latest when the printer service stalls: the
  // failure then is one of the texts above, naming the time-out. A printer without a time
  // limit of its own ignores the deadline.
  virtual Result<void> print_parts_until(std::string_view printer, std::span<const ByteView> parts,
                                         Clock::time_point deadline);

  // The installed printers and the default one; a failure only shortens the answer.
  virtual PrinterList enumerate_printers() = 0;

  // One raw document holding `data`.
  Result<void> print_raw(std::string_view printer, ByteView data);
  Result<void> print_raw(std::string_view printer, ByteView data, Clock::time_point deadline);
};

}  // namespace zelkor

// PrintSlots: how many prints the local print server runs at once, and SlottedPrinter, the
// printer as one connection sees it. A print beyond the limit is refused at once with a
// failure text instead of waiting: while the print service stalls, the prints already running
// hold their places until their deadline, and new requests must not pile up behind them and
// take every connection of the server (its status route among them).
// Ownership: the server owns one PrintSlots; a SlottedPrinter lives for one connection and
// borrows the slots and the server's printer. Thread contract: PrintSlots guards its count
// with its own mutex and prints outside it; a SlottedPrinter belongs to its connection thread.
#pragma once

#include <cstddef>
#include <mutex>

#include "printing/raw_printer.h"

namespace zelkor {

class PrintSlots {
 public:
  explicit PrintSlots(std::size_t limit) : limit_(limit) {}

  // Prints on `printer` by `deadline` when a place is free; otherwise fails at once with the
  // open failure text, the reason being that the places are all taken.
  Result<void> print(RawPrinter& printer, std::string_view name, std::span<const ByteView> parts,
                     RawPrinter::Clock::time_point deadline);

 private:
  const std::size_t limit_;
  std::mutex mutex_;
  std::size_t running_ = 0;  // guarded by mutex_
};

class SlottedPrinter final : public RawPrinter {
 public:
  // Every print takes a place in `slots` and ends by `deadline`.
  SlottedPrinter(PrintSlots& slots, RawPrinter& printer, Clock::time_point deadline)
      : slots_(slots), printer_(printer), deadline_(deadline) {}

  Result<void> print_parts(std::string_view printer, std::span<const ByteView> parts) override;
  PrinterList enumerate_printers() override { return printer_.enumerate_printers(); }

 private:
  PrintSlots& slots_;
  RawPrinter& printer_;
  const Clock::time_point deadline_;
};

}  // namespace zelkor

// FakeRawPrinter: an in-memory RawPrinter for tests. It records every document it is given
// (printer name and the joined bytes), answers a configurable printer list, and can be told to
// refuse the next prints with a given error.
// Thread contract: every member is guarded by the one mutex; safe from any thread.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "printing/raw_printer.h"

namespace zelkor {

struct PrintedDocument {
  std::string printer;
  std::vector<std::uint8_t> bytes;
  std::size_t parts = 0;  // how many pieces the document was handed in
};

class FakeRawPrinter final : public RawPrinter {
 public:
  Result<void> print_parts(std::string_view printer, std::span<const ByteView> parts) override;
  PrinterList enumerate_printers() override;

  // Every following print fails with `error` (none: prints succeed again).
  void fail_with(std::optional<AppError> error);
  void set_printers(PrinterList list);
  std::vector<PrintedDocument> documents() const;
  std::size_t document_count() const;

 private:
  mutable std::mutex mutex_;
  std::vector<PrintedDocument> documents_;  // guarded by mutex_
  std::optional<AppError> failure_;         // guarded by mutex_
  PrinterList printers_;                    // guarded by mutex_
};

}  // namespace zelkor

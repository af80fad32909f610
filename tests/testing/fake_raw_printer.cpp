/*
 * Records print jobs in memory. Each job keeps the printer name, its parts joined into one byte
 * buffer and the part count, unless a failure set by fail_with is active. Readers get copies taken
 * under the mutex.
 */
#include "testing/fake_raw_printer.h"

namespace zelkor {

Result<void> FakeRawPrinter::print_parts(std::string_view printer,
                                         std::span<const ByteView> parts) {
  PrintedDocument document{std::string(printer), {}, parts.size()};
  for (const ByteView part : parts)
    document.bytes.insert(document.bytes.end(), part.begin(), part.end());
  std::lock_guard lock(mutex_);
  // A failing job is not recorded.
  if (failure_) return fail(*failure_);
  documents_.push_back(std::move(document));
  return {};
}

PrinterList FakeRawPrinter::enumerate_printers() {
  std::lock_guard lock(mutex_);
  return printers_;
}

void FakeRawPrinter::fail_with(std::optional<AppError> error) {
  std::lock_guard lock(mutex_);
  failure_ = std::move(error);
}

void FakeRawPrinter::set_printers(PrinterList list) {
  std::lock_guard lock(mutex_);
  printers_ = std::move(list);
}

std::vector<PrintedDocument> FakeRawPrinter::documents() const {
  std::lock_guard lock(mutex_);
  return documents_;
}

std::size_t FakeRawPrinter::document_count() const {
  std::lock_guard lock(mutex_);
  return documents_.size();
}

}  // namespace zelkor

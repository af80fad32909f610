/*
 * Caps how many prints run at once. PrintSlots::print takes a place under the mutex, fails at once
 * when all limit_ places are taken, and releases the place when it returns. SlottedPrinter sends
 * each print of its connection through the shared slots with that connection's deadline.
 */
#include "print_server/print_slots.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "printing/printing_texts.h"

namespace zelkor {
namespace {

// The open failure of a print that found every place taken.
AppError busy_failure(std::size_t limit) {
  // This is the same open-failure wording a busy printer produces; the detail adds the system's
  // text for EBUSY and the limit, for example ", 2 prints already in progress".
  return AppError::validation(std::string(kPrinterOpenFailed) + std::string(kPrinterBusy) +
                              std::string(kSentenceEnd))
      .with_detail(std::string(std::strerror(EBUSY)) + ", " + std::to_string(limit) +
                   " prints already in progress");
}

}  // namespace

Result<void> PrintSlots::print(RawPrinter& printer, std::string_view name,
                               std::span<const ByteView> parts,
                               RawPrinter::Clock::time_point deadline) {
  bool admitted = false;
  {
    std::lock_guard lock(mutex_);
    // A limit of 0 refuses every print.
    admitted = running_ < limit_;
    if (admitted) ++running_;
  }
  if (!admitted) return fail(busy_failure(limit_));
  // Gives the place back however the print ends.
  struct Release {
    PrintSlots& slots;
    ~Release() {
      std::lock_guard lock(slots.mutex_);
      --slots.running_;
    }
  } release{*this};
  // The print runs outside the mutex, so other requests are admitted or refused while it waits on
  // the printer.
  return printer.print_parts_until(name, parts, deadline);
}

Result<void> SlottedPrinter::print_parts(std::string_view printer,
                                         std::span<const ByteView> parts) {
  return slots_.print(printer_, printer, parts, deadline_);
}

}  // namespace zelkor

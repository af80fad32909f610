// Fuzzes the local print server's reading of one request: the first input byte sets how the
// rest is cut into reads, the rest is what the client sends before ending its sending side.
// Prints go through the server's print places, as on a real connection. Seeds: one request of
// each kind in tests/fuzz/corpus/print_request_fuzz/ (scripts/fuzz.sh passes them).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "print_server/print_exchange.h"
#include "print_server/print_request.h"
#include "print_server/print_slots.h"

namespace {

using namespace zelkor;

class MemorySource final : public ByteSource {
 public:
  MemorySource(std::span<const std::uint8_t> data, std::size_t step) : data_(data), step_(step) {}
  Expected<std::size_t, std::string> read(std::span<std::uint8_t> out) override {
    const std::size_t n = std::min({out.size(), step_, data_.size()});
    std::copy_n(data_.begin(), n, out.begin());
    data_ = data_.subspan(n);
    return n;
  }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t step_;
};

class FixedSettings final : public PrintSettingsSource {
 public:
  Result<PrintSettings> load() override {
    PrintSettings s;
    s.local_print_token = "t";
    return s;
  }
};

class CountingPrinter final : public RawPrinter {
 public:
  Result<void> print_parts(std::string_view, std::span<const ByteView> parts) override {
    std::size_t total = 0;
    for (const ByteView part : parts) total += part.size();
    if (total == 0 || total > kPrintBodyLimit) std::abort();
    return {};
  }
  PrinterList enumerate_printers() override { return {}; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t step = 1 + data[0] % 64 * 16;
  const std::span<const std::uint8_t> rest(data + 1, size - 1);

  const std::string_view text(reinterpret_cast<const char*>(rest.data()), rest.size());
  const RequestHead head = parse_request_head(text);
  (void)route_of(head);
  (void)presented_token(head);
  (void)parse_content_length(text);

  MemorySource source(rest, step);
  FixedSettings settings;
  CountingPrinter printer;
  PrintSlots slots(1);
  SlottedPrinter slotted(slots, printer, RawPrinter::Clock::now() + std::chrono::seconds(30));
  const auto answer = answer_print_request(source, settings, slotted);
  if (!answer) std::abort();  // memory never fails a read
  const std::string rendered = render_answer(*answer);
  if (rendered.rfind("HTTP/1.1 ", 0) != 0) std::abort();
  return 0;
}

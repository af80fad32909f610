// Printer byte streams: a full-height 80 mm raster job and a 50-line text receipt.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/raster_job.h"
#include "core/receipt_text.h"

namespace zelkor {
namespace {

void BM_RasterJob576x3000(benchmark::State& state) {
  // 72 bytes per row at 8 dots per byte gives 576 dots; the buffer is 72 × 3000 = 216,000 bytes.
  const std::vector<std::uint8_t> raster(72u * 3000u, 0x5A);  // 576 dots wide, 3000 rows
  for (auto _ : state) {
    auto job = build_raster_print_job(72, 3000, raster, 1);
    benchmark::DoNotOptimize(job);
  }
  // Throughput counts raster input bytes, not the size of the job produced.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(raster.size()));
}
BENCHMARK(BM_RasterJob576x3000);

// The receipt is filled once before timing, so only render_escpos_receipt is measured.
void BM_TextReceipt50Lines(benchmark::State& state) {
  ReceiptText receipt;
  receipt.business_name = "\u06a9\u0627\u0641\u0647 \u0632\u0644\u06a9\u0648\u0631";
  receipt.title = "\u0641\u0627\u06a9\u062a\u0648\u0631";
  receipt.local_number = "INV-3f2a-000123";
  receipt.cashier_name = "\u0633\u0627\u0631\u0627";
  receipt.issued_at_local =
      "\u06f1\u06f4\u06f0\u06f5/\u06f0\u06f9/\u06f2\u06f2 \u06f1\u06f2:\u06f3\u06f0";
  for (int i = 0; i < 50; ++i) {
    // Quantity and unit price grow by one per item, so each of the 50 lines differs.
    receipt.items.push_back({"\u0686\u0627\u06cc \u0633\u0628\u0632", 1.5 + i, 15000 + i, 500});
  }
  receipt.charges = PrintableCharges{100000, 10, 10000, 5000, 9, 9000, 114000};
  receipt.pending_sync = true;
  receipt.server_id = 77;
  for (auto _ : state) {
    // DoNotOptimize keeps the rendered byte stream from being discarded.
    auto bytes = render_escpos_receipt(receipt);
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_TextReceipt50Lines);

}  // namespace
}  // namespace zelkor

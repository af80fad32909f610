#include "printing/raster_print.h"

#include "core/raster_job.h"

namespace zelkor {
namespace {

// The one-copy job is: reset (2 bytes), raster command with its sizes (8), image, feed (3),
// cut and drawer pulse (8).
constexpr std::size_t kResetBytes = 2;
constexpr std::size_t kRasterCommandBytes = 8;
constexpr std::size_t kFeedBytes = 3;

}  // namespace

Result<RasterJob> RasterJob::build(std::uint16_t width_bytes, std::uint16_t height_dots,
                                   std::span<const std::uint8_t> raster, std::uint8_t copies) {
  auto one_copy = build_raster_print_job(width_bytes, height_dots, raster, 1);
  if (!one_copy) return fail(AppError::validation(std::move(one_copy.error())));
  const std::size_t copy_bytes = kRasterCommandBytes + raster.size() + kFeedBytes;
  RasterJob job(std::move(*one_copy), copy_bytes, copies == 0 ? 1 : copies);
  if (job.size() > kMaxRasterJobBytes) {
    // Streaming needs no such buffer, but a job this large is no receipt: refuse it with the
    // core builder's own text (it refuses before allocating anything).
    auto refused = build_raster_print_job(width_bytes, height_dots, raster, copies);
    return fail(AppError::validation(refused ? std::string() : std::move(refused.error())));
  }
  return job;
}

std::vector<ByteView> RasterJob::parts() const {
  const ByteView job(one_copy_);
  std::vector<ByteView> parts;
  parts.reserve(prints_ + 2);
  parts.push_back(job.first(kResetBytes));
  for (std::size_t i = 0; i < prints_; ++i) parts.push_back(job.subspan(kResetBytes, copy_bytes_));
  parts.push_back(job.subspan(kResetBytes + copy_bytes_));
  return parts;
}

std::size_t RasterJob::size() const { return one_copy_.size() + (prints_ - 1) * copy_bytes_; }

Result<void> print_raster_job(RawPrinter& printer, std::string_view printer_name,
                              const RasterJob& job) {
  return printer.print_parts(printer_name, job.parts());
}

Result<void> print_raster(RawPrinter& printer, std::string_view printer_name,
                          std::uint16_t width_bytes, std::uint16_t height_dots,
                          std::span<const std::uint8_t> raster, std::uint8_t copies) {
  const RasterJob job = ZELKOR_TRY(RasterJob::build(width_bytes, height_dots, raster, copies));
  return print_raster_job(printer, printer_name, job);
}

}  // namespace zelkor

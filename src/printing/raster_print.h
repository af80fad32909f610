// Printing a one-bit raster image as an ESC/POS job without building the job of all copies in
// memory. RasterJob holds the core's one-copy job (building it also checks the image) and hands
// the document to the printer as pieces of it, the image part repeated once per copy.
// Ownership: a RasterJob owns its one-copy bytes; the pieces it gives point into them.
// Thread contract: a RasterJob is a value; printing is safe from any thread the printer is.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "printing/raw_printer.h"

namespace zelkor {

class RasterJob {
 public:
  // Checks the image as the core's job builder does (a refusal is a validation error with its
  // text) and keeps its one-copy job. Copies 0 prints once.
  static Result<RasterJob> build(std::uint16_t width_bytes, std::uint16_t height_dots,
                                 std::span<const std::uint8_t> raster, std::uint8_t copies);

  // The document's pieces: reset, one piece per copy (raster command, image, feed), then the
  // cut and the drawer pulse. Valid while the job lives.
  std::vector<ByteView> parts() const;
  // The document's whole length in bytes.
  std::size_t size() const;

 private:
  RasterJob(std::vector<std::uint8_t> one_copy, std::size_t copy_bytes, std::size_t prints)
      : one_copy_(std::move(one_copy)), copy_bytes_(copy_bytes), prints_(prints) {}

  std::vector<std::uint8_t> one_copy_;
  std::size_t copy_bytes_;
  std::size_t prints_;
};

// One raw document holding the job, written copy by copy.
Result<void> print_raster_job(RawPrinter& printer, std::string_view printer_name,
                              const RasterJob& job);

// build, then print_raster_job.
Result<void> print_raster(RawPrinter& printer, std::string_view printer_name,
                          std::uint16_t width_bytes, std::uint16_t height_dots,
                          std::span<const std::uint8_t> raster, std::uint8_t copies);

}  // namespace zelkor

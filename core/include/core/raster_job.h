// The ESC/POS byte stream of one raster print job (reset, the one-bit image once per copy with a
// short feed, full cut, cash-drawer pulse) and the number text receipts use for quantities and
// percentages.
// Ownership: the job is a new buffer owned by the caller; the raster is only read.
// Thread contract: pure functions, safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/result.h"

namespace zelkor {

// Largest raster accepted, in bytes (8 MiB).
inline constexpr std::size_t kMaxRasterBytes = 8388608;
// Largest whole job built, in bytes (64 MiB): copies of a large raster are refused before any
// allocation.
inline constexpr std::size_t kMaxRasterJobBytes = 67108864;

// Builds the job for a raster of `width_bytes` bytes (eight dots each) by `height_dots` rows.
// Copies 0 prints once. The failure is the Persian text shown to the cashier; the checks run in
// this order: zero dimensions, byte count not width x height, raster above 8 MiB, job above
// 64 MiB.
Expected<std::vector<std::uint8_t>, std::string> build_raster_print_job(
    std::uint16_t width_bytes, std::uint16_t height_dots, std::span<const std::uint8_t> raster,
    std::uint8_t copies);

// A whole number (within 2^-52) as a plain integer clamped to the signed 64-bit range; otherwise
// the value correctly rounded to three decimals (ties to even) with trailing zeros and a bare
// point removed. "2", "-7", "0.062", "1.234".
std::string format_receipt_decimal(double number);

}  // namespace zelkor

#include "core/raster_job.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "core/core_texts.h"

namespace zelkor {
namespace {

constexpr std::uint8_t kInitialise[] = {0x1B, 0x40};
constexpr std::uint8_t kRasterImage[] = {0x1D, 0x76, 0x30, 0x00};
constexpr std::uint8_t kFeed[] = {0x0A, 0x0A, 0x0A};
constexpr std::uint8_t kCutAndDrawer[] = {0x1D, 0x56, 0x00, 0x1B, 0x70, 0x00, 0x19, 0xFA};

void append(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

void append_u16_le(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFFu));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

}  // namespace

Expected<std::vector<std::uint8_t>, std::string> build_raster_print_job(
    std::uint16_t width_bytes, std::uint16_t height_dots, std::span<const std::uint8_t> raster,
    std::uint8_t copies) {
  if (width_bytes == 0 || height_dots == 0) {
    return fail(std::string(kRasterSizeInvalidText));
  }
  // Both factors are 16-bit, so the product fits in 64 bits.
  const std::uint64_t expected = std::uint64_t{width_bytes} * std::uint64_t{height_dots};
  if (raster.size() != expected) {
    return fail(std::string(kRasterDataMismatchText));
  }
  if (raster.size() > kMaxRasterBytes) {
    return fail(std::string(kRasterTooLargeText));
  }
  const std::size_t prints = copies == 0 ? 1 : copies;
  const std::size_t per_copy = sizeof kRasterImage + 4 + raster.size() + sizeof kFeed;
  const std::size_t total = sizeof kInitialise + prints * per_copy + sizeof kCutAndDrawer;
  if (total > kMaxRasterJobBytes) {
    return fail(std::string(kRasterJobTooLargeText));
  }

  std::vector<std::uint8_t> job;
  job.reserve(total);
  append(job, kInitialise);
  for (std::size_t copy = 0; copy < prints; ++copy) {
    append(job, kRasterImage);
    append_u16_le(job, width_bytes);
    append_u16_le(job, height_dots);
    append(job, raster);
    append(job, kFeed);
  }
  append(job, kCutAndDrawer);
  return job;
}

std::string format_receipt_decimal(double number) {
  // NaN has no digits worth printing; it is shown as 0.
  if (std::isnan(number)) return "0";
  const double whole = std::trunc(number);
  // Infinities count as whole and are clamped like any other whole part out of range.
  if (std::isinf(number) || std::fabs(number - whole) < 0x1p-52) {
    std::int64_t value = 0;
    if (whole >= 0x1p63) {
      value = std::numeric_limits<std::int64_t>::max();
    } else if (whole < -0x1p63) {
      value = std::numeric_limits<std::int64_t>::min();
    } else {
      value = static_cast<std::int64_t>(whole);
    }
    return std::to_string(value);
  }
  // to_chars writes the exact binary value rounded to nearest, ties to even, like printf in the
  // "C" locale but never with a locale's decimal comma. The value here is below 2^52 in
  // magnitude, so 64 characters are ample.
  char buffer[64];
  const auto written =
      std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed, 3);
  std::string text(buffer, written.ec == std::errc{} ? written.ptr : buffer);
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  // A negative value that rounds to zero prints as "0", not "-0".
  if (text == "-0") text = "0";
  return text;
}

}  // namespace zelkor

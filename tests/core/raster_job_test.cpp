/*
 * Checks build_raster_print_job, which wraps one raster image into a printer byte stream: a reset
 * command, then for each copy a raster header, the image bytes and three line feeds, then a cut
 * and a drawer pulse. Refusals are compared byte for byte, in the order the builder checks them:
 * zero size, size mismatch, raster over 8 MiB, whole job over its limit. format_receipt_decimal,
 * which prints a double with at most three decimals, is checked as well.
 */
#include "core/raster_job.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace zelkor {
namespace {

const std::string kDimensionsText = "ابعاد تصویر چاپ نامعتبر است.";
const std::string kMismatchText = "دادهٔ تصویر چاپ با ابعاد آن همخوانی ندارد.";
const std::string kRasterTooLargeText = "تصویر چاپ بیش از حد بزرگ است.";
const std::string kJobTooLargeText = "حجم کار چاپ بیش از حد بزرگ است.";

// Fills with i*7+3 modulo 256. Since 7 is odd, all 256 values appear before any repeats, so a
// shifted or reordered raster cannot compare equal.
std::vector<std::uint8_t> pattern(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return bytes;
}

TEST(RasterJob, LaysOutResetCopiesCutAndDrawerPulse) {
  const auto raster = pattern(4800);
  auto job = build_raster_print_job(48, 100, raster, 2);
  ASSERT_TRUE(job.has_value()) << job.error();
  // Width counts bytes per row, so 48 x 100 needs 4800 raster bytes. The size is 2 reset bytes + 2
  // copies x (8 header + 4800 + 3 feeds) + 8 closing bytes = 9632.
  ASSERT_EQ(job->size(), 9632u);

  std::vector<std::uint8_t> expected = {0x1B, 0x40};
  for (int copy = 0; copy < 2; ++copy) {
    expected.insert(expected.end(), {0x1D, 0x76, 0x30, 0x00, 48, 0, 100, 0});
    expected.insert(expected.end(), raster.begin(), raster.end());
    expected.insert(expected.end(), {0x0A, 0x0A, 0x0A});
  }
  expected.insert(expected.end(), {0x1D, 0x56, 0x00, 0x1B, 0x70, 0x00, 0x19, 0xFA});
  EXPECT_EQ(*job, expected);
}

TEST(RasterJob, WritesSizesLowByteFirstAndPrintsAtLeastOnce) {
  const auto raster = pattern(258 * 3);
  auto once = build_raster_print_job(258, 3, raster, 0);
  ASSERT_TRUE(once.has_value());
  EXPECT_EQ(once->size(), 2 + (8 + raster.size() + 3) + 8);  // copies 0 prints once
  const std::vector<std::uint8_t> header(once->begin() + 2, once->begin() + 10);
  // 258 is 0x0102, written as 0x02 then 0x01; height 3 is written as 0x03 0x00.
  EXPECT_EQ(header, (std::vector<std::uint8_t>{0x1D, 0x76, 0x30, 0x00, 0x02, 0x01, 0x03, 0x00}));

  auto most = build_raster_print_job(258, 3, raster, 255);
  ASSERT_TRUE(most.has_value());
  EXPECT_EQ(most->size(), 2 + 255 * (8 + raster.size() + 3) + 8);
}

TEST(RasterJob, RefusesInCheckOrder) {
  struct Case {
    const char* name;
    std::uint16_t width;
    std::uint16_t height;
    std::size_t bytes;
    std::uint8_t copies;
    const std::string& text;
  };
  // 1024 x 8193 needs 8389632 bytes, one 1024-byte row past 8 MiB, yet with only 8388608 bytes the
  // mismatch is reported first. Eight copies of the 8 MiB raster come to 2 + 8 x 8388619 + 8 =
  // 67108962 bytes, just over 64 MiB, while seven copies fit.
  const Case cases[] = {
      {"zero width", 0, 100, 0, 1, kDimensionsText},
      {"zero height", 48, 0, 0, 1, kDimensionsText},
      {"zero size wins over mismatch", 0, 0, 5, 1, kDimensionsText},
      {"too many bytes", 48, 100, 5000, 1, kMismatchText},
      {"too few bytes", 48, 100, 4799, 1, kMismatchText},
      {"oversized and mismatched", 1024, 8193, 8388608, 1, kMismatchText},
      {"one row over the limit", 1024, 8193, 8389632, 1, kRasterTooLargeText},
      {"largest dimensions", 65535, 65535, 0, 1, kMismatchText},
      {"8 MiB times 8 copies passes 64 MiB", 1024, 8192, 8388608, 8, kJobTooLargeText},
      {"8 MiB times 255 copies", 1024, 8192, 8388608, 255, kJobTooLargeText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> raster(c.bytes, 0xAA);
    auto job = build_raster_print_job(c.width, c.height, raster, c.copies);
    ASSERT_FALSE(job.has_value());
    EXPECT_EQ(job.error(), c.text);
  }
  // Pins the expected message to heh followed by a combining hamza above, rather than the single
  // precomposed letter. The two look alike on screen but compare unequal.
  EXPECT_NE(kMismatchText.find("\u0647\u0654"), std::string::npos);  // "دادهٔ"
}

TEST(RasterJob, AcceptsRasterAtTheLimitWhileTheJobFits) {
  const std::vector<std::uint8_t> raster(8388608, 0x55);
  for (std::uint8_t copies : {1, 7}) {
    SCOPED_TRACE(copies);
    auto job = build_raster_print_job(1024, 8192, raster, copies);
    ASSERT_TRUE(job.has_value());
    EXPECT_EQ(job->size(), 2 + copies * (8 + raster.size() + 3) + 8);
    EXPECT_LE(job->size(), kMaxRasterJobBytes);
  }
}

TEST(ReceiptDecimal, FormatsTable) {
  struct Case {
    double number;
    const char* text;
  };
  // Rounds to three decimals with ties to the even digit and drops trailing fraction zeros.
  // Negative zero and tiny negatives print as "0", and NaN prints as "0". Infinities and huge
  // values are clamped to the int64 range. 4503599627370495.5 is 2^52 minus 0.5 and still exact in
  // a double, so its half is kept.
  const Case cases[] = {
      {2, "2"},
      {-7, "-7"},
      {2.5, "2.5"},
      {0.125, "0.125"},
      {0.0625, "0.062"},  // tie, to the even digit
      {0.1875, "0.188"},  // tie, to the even digit upward
      {-0.0625, "-0.062"},
      {1.2345, "1.234"},  // stored just below 1.2345
      {0.0005, "0.001"},  // stored just above 0.0005
      {1.0005, "1"},
      {3.0000000000000004, "3"},
      {-1.5, "-1.5"},
      {0.1, "0.1"},
      {10.1, "10.1"},
      {10, "10"},  // whole numbers keep their zeros
      {100, "100"},
      {100.0004, "100"},
      {0, "0"},
      {-0.0, "0"},
      {1e-17, "0"},
      {-1e-17, "0"},
      {-0.0004, "0"},  // rounds to zero: no "-0"
      {123456.789, "123456.789"},
      {4503599627370495.5, "4503599627370495.5"},
      {4503599627370496.0, "4503599627370496"},
      {1e300, "9223372036854775807"},
      {-1e300, "-9223372036854775808"},
      {-9223372036854775808.0, "-9223372036854775808"},
      {std::numeric_limits<double>::infinity(), "9223372036854775807"},
      {-std::numeric_limits<double>::infinity(), "-9223372036854775808"},
      {std::nan(""), "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(format_receipt_decimal(c.number), c.text);
  }
}

}  // namespace
}  // namespace zelkor

// The streamed raster print: the same bytes as the core's whole job, handed over copy by copy.
#include "printing/raster_print.h"

#include <gtest/gtest.h>

#include <numeric>

#include "core/raster_job.h"
#include "testing/fake_raw_printer.h"

namespace zelkor {
namespace {

std::vector<std::uint8_t> image(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  std::iota(bytes.begin(), bytes.end(), std::uint8_t{7});
  return bytes;
}

TEST(RasterPrint, StreamsTheSameBytesAsTheWholeJob) {
  const auto data = image(96);
  for (const std::uint8_t copies : {0, 1, 3, 255}) {
    FakeRawPrinter printer;
    ASSERT_TRUE(print_raster(printer, "Bar", 48, 2, data, copies));
    const auto documents = printer.documents();
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents[0].printer, "Bar");
    EXPECT_EQ(documents[0].bytes, *build_raster_print_job(48, 2, data, copies)) << int{copies};
    // Reset, one piece per copy, the cut: never one buffer of all copies.
    EXPECT_EQ(documents[0].parts, std::size_t{copies == 0 ? 1u : copies} + 2) << int{copies};
    EXPECT_EQ(RasterJob::build(48, 2, data, copies)->size(), documents[0].bytes.size());
  }
}

TEST(RasterPrint, RefusedImagesPrintNothing) {
  struct Case {
    std::uint16_t width;
    std::uint16_t height;
    std::size_t size;
    std::string text;
  };
  const std::vector<Case> cases = {
      {0, 2, 0, "ابعاد تصویر چاپ نامعتبر است."},
      {48, 2, 95, "دادهٔ تصویر چاپ با ابعاد آن همخوانی ندارد."},
      {4096, 2049, 4096u * 2049u, "تصویر چاپ بیش از حد بزرگ است."},
  };
  FakeRawPrinter printer;
  for (const Case& c : cases) {
    const auto printed = print_raster(printer, "Bar", c.width, c.height, image(c.size), 5);
    ASSERT_FALSE(printed);
    EXPECT_EQ(printed.error(), AppError::validation(c.text));
  }
  EXPECT_EQ(printer.document_count(), 0u);
  // Exactly 8 MiB is accepted, even for many copies of it.
  const auto largest = image(8388608);
  ASSERT_TRUE(print_raster(printer, "Bar", 4096, 2048, largest, 2));
  EXPECT_EQ(printer.documents()[0].bytes.size(), 10u + 2u * (8388608u + 11u));
  // Streamed or not, a job past 64 MiB is no receipt: eight copies of it are refused.
  const auto refused = print_raster(printer, "Bar", 4096, 2048, largest, 8);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), AppError::validation("حجم کار چاپ بیش از حد بزرگ است."));
  EXPECT_EQ(printer.document_count(), 1u);
}

}  // namespace
}  // namespace zelkor

// Raw printing and the printer list while the private cupsd is frozen (SIGSTOP): it still takes
// connections but answers nothing, as a hung print service does. Every call must come back
// with a failure instead of waiting, and printing must work again once cupsd resumes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bounded_call.h"
#include "printing/cups_raw_printer.h"
#include "printing/printing_texts.h"
#include "testing/raw_socket_printer.h"
#include "testing/test_cupsd.h"

namespace zelkor {
namespace {

using test_support::FrozenCupsd;
using test_support::RawSocketPrinter;
using test_support::returns_within;
using test_support::TestCupsd;
using namespace std::chrono_literals;

// Far beyond any limit used here: only there so that a call that never gives up fails the
// test instead of hanging it.
constexpr auto kHangBound = 60s;
constexpr auto kDelivery = 30s;

constexpr std::string_view kTimedOut = "Connection timed out: the print service did not ";

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

TEST(StalledCups, PrintsAndListsGiveUpAndPrintingWorksOnceCupsResumes) {
  ZELKOR_REQUIRE_CUPSD();
  RawSocketPrinter device;
  ASSERT_TRUE(TestCupsd::add_raw_queue("stall-queue", device.port()));
  const std::vector<std::uint8_t> data = {0x1B, 0x40, 'o', 'k', 0x0A};

  CupsLimits short_limits;
  short_limits.connect = 1s;
  short_limits.request = 1s;
  short_limits.cancel = 1s;
  short_limits.whole = 5s;
  // Limits that would wait far too long: only the caller's deadline stops the print.
  CupsLimits long_limits;
  long_limits.request = 600s;
  long_limits.cancel = 500ms;
  long_limits.whole = 600s;

  struct Case {
    std::string name;
    CupsLimits limits;
    std::chrono::milliseconds deadline;  // from the start of the print; 0: none
    std::string expected_start;
    std::string expected_end;
  };
  // The cashier reads the Persian reason alone; the system's words and the status are the
  // detail.
  const std::string open_timed_out =
      std::string(kPrinterOpenFailed) + std::string(kPrintServiceTimedOut) + ".";
  const std::vector<Case> cases = {
      {"request limit", short_limits, 0ms, std::string(kTimedOut), "answer within 1 s, 0x0502"},
      // The deadline less the time kept for the cancel.
      {"caller's deadline", long_limits, 2000ms, std::string(kTimedOut) + "finish within 1",
       " ms, 0x0502"},
  };
  {
    FrozenCupsd frozen;
    ASSERT_TRUE(frozen.frozen());
    for (const Case& c : cases) {
      const auto printed = returns_within(kHangBound, [c, data] {
        CupsRawPrinter printer(c.limits);
        if (c.deadline == 0ms) return printer.print_raw("stall-queue", data);
        return printer.print_raw("stall-queue", data, RawPrinter::Clock::now() + c.deadline);
      });
      ASSERT_TRUE(printed.has_value()) << c.name << ": the print never gave up";
      ASSERT_FALSE(*printed) << c.name;
      EXPECT_EQ(printed->error().kind(), ErrorKind::validation) << c.name;
      EXPECT_EQ(app_error_text(printed->error()), open_timed_out) << c.name;
      const std::string& detail = printed->error().detail();
      EXPECT_TRUE(starts_with(detail, c.expected_start)) << c.name << ": " << detail;
      EXPECT_TRUE(ends_with(detail, c.expected_end)) << c.name << ": " << detail;
    }

    const auto listed = returns_within(kHangBound, [short_limits] {
      CupsRawPrinter printer(short_limits);
      return printer.enumerate_printers();
    });
    ASSERT_TRUE(listed.has_value()) << "the printer list never gave up";
    EXPECT_EQ(*listed, PrinterList{});
  }

  CupsRawPrinter printer(short_limits);
  const auto printed = printer.print_raw("stall-queue", data);
  ASSERT_TRUE(printed) << app_error_text(printed.error());
  const auto received = device.next_document(kDelivery);
  ASSERT_TRUE(received.has_value()) << "the queue delivered nothing after cupsd resumed";
  EXPECT_EQ(*received, data);
  const PrinterList list = printer.enumerate_printers();
  EXPECT_NE(std::find(list.printers.begin(), list.printers.end(), "stall-queue"),
            list.printers.end());
}

}  // namespace
}  // namespace zelkor

// Raw printing through a private cupsd to a socket queue, as network receipt printers take it.
#include "printing/cups_raw_printer.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <numeric>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "printing/printing_texts.h"
#include "testing/persian_reading.h"
#include "testing/raw_socket_printer.h"
#include "testing/test_cupsd.h"

namespace zelkor {
namespace {

using test_support::RawSocketPrinter;
using test_support::TestCupsd;
using namespace std::chrono_literals;

constexpr auto kDelivery = 30s;  // upper bound so a broken queue cannot hang the suite

// Titles of every job the private cupsd has seen on `queue`, oldest first.
std::vector<std::string> job_titles(const std::string& queue) {
  // CUPS_WHICHJOBS_ALL includes finished jobs, so a job that already reached the device is still
  // listed. A failed call gives a count below one and an empty list.
  std::vector<std::string> titles;
  cups_job_t* jobs = nullptr;
  const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
  // A job with no title is kept as an empty string, so the list still has one entry per job.
  for (int i = 0; i < count; ++i) titles.emplace_back(jobs[i].title ? jobs[i].title : "");
  cupsFreeJobs(count, jobs);
  return titles;
}

TEST(CupsRawPrinter, DeliversExactBytesAsOneNamedJob) {
  ZELKOR_REQUIRE_CUPSD();
  RawSocketPrinter device;
  ASSERT_TRUE(TestCupsd::add_raw_queue("bytes-queue", device.port()));

  // Every byte value, printer commands included, and more than one write's worth, in parts.
  std::vector<std::uint8_t> head = {0x1B, 0x40, 0x00, 0x0A, 0x1D, 0x56, 0x00};
  // 200 KiB of bytes counting up from 0 and wrapping after 255. Every value appears many times,
  // and the body spans more than one write.
  std::vector<std::uint8_t> body(200 * 1024);
  std::iota(body.begin(), body.end(), std::uint8_t{0});
  std::vector<std::uint8_t> tail = {0x1B, 0x70, 0x00, 0x19, 0xFA};
  // The three parts go to print_parts separately, and the device must receive them joined in
  // order.
  const ByteView parts[] = {head, body, tail};

  CupsRawPrinter printer;
  const auto printed = printer.print_parts("bytes-queue", parts);
  ASSERT_TRUE(printed) << app_error_text(printed.error());

  std::vector<std::uint8_t> expected = head;
  expected.insert(expected.end(), body.begin(), body.end());
  expected.insert(expected.end(), tail.begin(), tail.end());
  const auto received = device.next_document(kDelivery);
  ASSERT_TRUE(received.has_value()) << "the queue delivered nothing";
  EXPECT_EQ(*received, expected);
  // Exactly one job with this title is listed, which shows the parts went out as one document and
  // not three.
  EXPECT_EQ(job_titles("bytes-queue"), std::vector<std::string>{"Zelkor POS Receipt"});
}

TEST(CupsRawPrinter, EmptyBufferSucceedsWithoutLeavingAJob) {
  ZELKOR_REQUIRE_CUPSD();
  RawSocketPrinter device;
  ASSERT_TRUE(TestCupsd::add_raw_queue("empty-queue", device.port()));
  CupsRawPrinter printer;
  // An empty buffer succeeds but leaves no job in the listing.
  const auto printed = printer.print_raw("empty-queue", {});
  ASSERT_TRUE(printed) << app_error_text(printed.error());
  EXPECT_TRUE(job_titles("empty-queue").empty());
  // The printer is still looked up: an unknown one fails even with nothing to send.
  EXPECT_FALSE(printer.print_raw("no-such-queue", {}));
}

TEST(CupsRawPrinter, UnknownPrinterFailsAtOpenWithoutAJob) {
  ZELKOR_REQUIRE_CUPSD();
  CupsRawPrinter printer;
  // The empty name must fail exactly as an unknown name does, with the same kind, message and
  // detail.
  for (const std::string name : {"no-such-queue", ""}) {
    const std::uint8_t data[] = {1, 2, 3};
    const auto printed = printer.print_raw(name, data);
    ASSERT_FALSE(printed) << name;
    EXPECT_EQ(printed.error().kind(), ErrorKind::validation);
    // The cashier reads the reason in Persian, whole; the system's words and the status are
    // the detail.
    EXPECT_EQ(app_error_text(printed.error()),
              std::string(kPrinterOpenFailed) + "چاپگری با این نام پیدا نشد.");
    // The cashier's message must hold no Latin words. The system's English text appears only in
    // detail().
    EXPECT_TRUE(test_support::latin_words(app_error_text(printed.error())).empty());
    EXPECT_EQ(printed.error().detail(), "The printer or class does not exist., 0x0406");
  }
  EXPECT_TRUE(job_titles("no-such-queue").empty());
}

TEST(CupsRawPrinter, RejectingQueueFailsToStartTheDocument) {
  ZELKOR_REQUIRE_CUPSD();
  RawSocketPrinter device;
  ASSERT_TRUE(TestCupsd::add_raw_queue("closed-queue", device.port()));
  // cupsreject makes the queue refuse new jobs. Starting the document fails, and no job is listed
  // afterwards.
  ASSERT_TRUE(TestCupsd::run({"/usr/sbin/cupsreject", "closed-queue"}));
  CupsRawPrinter printer;
  const std::uint8_t data[] = {0x1B, 0x40};
  const auto printed = printer.print_raw("closed-queue", data);
  ASSERT_FALSE(printed);
  EXPECT_EQ(app_error_text(printed.error()), std::string(kDocumentStartFailed) + ".");
  EXPECT_NE(printed.error().detail().find("0x05"), std::string::npos) << printed.error().detail();
  EXPECT_TRUE(job_titles("closed-queue").empty());
}

TEST(CupsRawPrinter, DisabledQueueHoldsTheJobUntilEnabled) {
  ZELKOR_REQUIRE_CUPSD();
  RawSocketPrinter device;
  ASSERT_TRUE(TestCupsd::add_raw_queue("paused-queue", device.port()));
  // cupsdisable stops delivery while the queue still accepts jobs. print_raw succeeds even though
  // the device has nothing yet, and cupsenable then lets the held job through.
  ASSERT_TRUE(TestCupsd::run({"/usr/sbin/cupsdisable", "paused-queue"}));
  CupsRawPrinter printer;
  const std::uint8_t data[] = {'h', 'e', 'l', 'd'};
  ASSERT_TRUE(printer.print_raw("paused-queue", data));
  EXPECT_EQ(device.waiting_documents(), 0u);
  ASSERT_TRUE(TestCupsd::run({"/usr/sbin/cupsenable", "paused-queue"}));
  const auto received = device.next_document(kDelivery);
  ASSERT_TRUE(received.has_value());
  EXPECT_EQ(*received, std::vector<std::uint8_t>(std::begin(data), std::end(data)));
}

TEST(CupsRawPrinter, ListsQueuesSortedWithTheDefault) {
  ZELKOR_REQUIRE_CUPSD();
  for (const char* name : {"list-b", "List-c", "list-a"}) {
    // The port is only a device address. These queues are listed but never printed to.
    ASSERT_TRUE(TestCupsd::add_raw_queue(name, 9));
  }
  ASSERT_TRUE(TestCupsd::run({"/usr/sbin/lpadmin", "-d", "list-b"}));
  CupsRawPrinter printer;
  const PrinterList list = printer.enumerate_printers();
  std::vector<std::string> ours;
  for (const auto& name : list.printers) {
    if (name == "list-a" || name == "list-b" || name == "List-c") ours.push_back(name);
  }
  // Upper case sorts before lower case, so List-c comes first. The order is plain byte order, as
  // the is_sorted check with its default comparison confirms.
  EXPECT_EQ(ours, (std::vector<std::string>{"List-c", "list-a", "list-b"}));
  EXPECT_TRUE(std::is_sorted(list.printers.begin(), list.printers.end()));
  EXPECT_EQ(list.default_printer, std::optional<std::string>("list-b"));
}

}  // namespace
}  // namespace zelkor

namespace zelkor {
namespace {

TEST(CupsRawPrinter, UnreachablePrintServiceFailsAtOpenAndListsNothing) {
  // The server choice of libcups is per thread: this thread alone looks at a dead socket.
  std::optional<Result<void>> printed;
  // The list starts out non-empty, so an empty result proves enumerate_printers replaced it.
  PrinterList list{{"stale"}, "stale"};
  // printed and list are captured by reference. Joining the thread before the checks means both
  // are fully written when they are read.
  std::thread([&] {
    cupsSetServer("/nonexistent/zelkor-cups.sock");
    CupsRawPrinter printer;
    const std::uint8_t data[] = {1};
    // A dead socket makes the print fail at open, with the message checked below, and makes the
    // listing come back empty.
    printed = printer.print_raw("any", data);
    list = printer.enumerate_printers();
  }).join();
  ASSERT_TRUE(printed.has_value());
  ASSERT_FALSE(*printed);
  const std::string text = app_error_text(printed->error());
  EXPECT_EQ(text, std::string(kPrinterOpenFailed) + "سرویس چاپ یا چاپگر در دسترس نیست.");
  EXPECT_TRUE(test_support::latin_words(text).empty()) << text;
  EXPECT_TRUE(printed->error().detail().ends_with(", 0x0502")) << printed->error().detail();
  EXPECT_EQ(list, PrinterList{});
}

}  // namespace
}  // namespace zelkor

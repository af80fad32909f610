// The cloud print worker's cycles against the test server, on a real store.
#include "cloud_print/cloud_print_worker.h"

#include <gtest/gtest.h>

#include "api/http_library.h"
#include "core/base64.h"
#include "printing/print_settings_storage.h"
#include "storage/session_store.h"
#include "test_server.h"
#include "testing/fake_raw_printer.h"
#include "testing/temp_store_fixture.h"

namespace zelkor {
namespace {

namespace ts = test_support;
using namespace std::chrono_literals;

// Each test gets a fresh temporary store, a running test server, an API client pointed at it, and
// print settings naming the printer "Kitchen", which printed documents are checked against.
class CloudPrintTest : public ts::TempStoreTest {
 protected:
  void SetUp() override {
    TempStoreTest::SetUp();
    ASSERT_TRUE(init_http_library());
    auto started = ts::TestServer::start();
    ASSERT_TRUE(started) << started.error();
    server_ = std::move(*started);
    auto client = new_api_client(server_->base_url());
    ASSERT_TRUE(client) << client.error().payload();
    client_ = std::make_unique<ApiClient>(std::move(*client));
    PrintSettings settings = default_print_settings();
    settings.printer_name = "Kitchen";
    ASSERT_TRUE(apply_print_settings(store(), settings));
  }

  // Saves a device session for business 42 unless another id is given. The business id becomes
  // part of the done-marker key cloud_print_done_<business>_<job>.
  void sign_in(std::string token, std::int64_t business_id = 42) {
    DeviceSession session;
    session.business_id = business_id;
    session.device_uuid = "device-1";
    session.user_id = 7;
    session.token = std::move(token);
    ASSERT_TRUE(save_device_session(store(), session));
  }
  // Uses a token the server issued, so claims are accepted.
  void sign_in() { sign_in(server_->add_session("device-1", 7)); }

  // Runs one worker cycle and returns the pause it asks for before the next. Log lines go into
  // log_, so tests can check what was, or was not, logged.
  std::chrono::seconds cycle() {
    return run_cloud_print_cycle(store(), *client_, printer_,
                                 [this](std::string_view line) { log_.emplace_back(line); });
  }

  // Finds the job in the server's current list. A missing id records a failure and returns an
  // empty job, so the test carries on.
  ts::PrintJob job(std::int64_t id) {
    for (const auto& j : server_->print_jobs()) {
      if (j.id == id) return j;
    }
    ADD_FAILURE() << "no job " << id;
    return {};
  }

  std::unique_ptr<ts::TestServer> server_;
  std::unique_ptr<ApiClient> client_;
  FakeRawPrinter printer_;
  std::vector<std::string> log_;
};

TEST_F(CloudPrintTest, PrintsAJobOnceAndReportsIt) {
  sign_in();
  // The length 9 is passed because the bytes contain a zero byte, which would end the literal
  // early as a C string.
  const std::string bytes("\x1b@cloud\x00\xff", 9);
  const auto id = server_->queue_print_job(base64_encode(bytes));
  EXPECT_EQ(cycle(), 0s);  // after a job the next claim follows at once
  const auto documents = printer_.documents();
  ASSERT_EQ(documents.size(), 1u);
  EXPECT_EQ(documents[0].printer, "Kitchen");
  EXPECT_EQ(std::string(documents[0].bytes.begin(), documents[0].bytes.end()), bytes);
  EXPECT_EQ(job(id).completion_status, "printed");
  EXPECT_EQ(job(id).completion_error, std::nullopt);
  // The marker key names business 42 and the job id, with the value "1".
  EXPECT_EQ(meta("cloud_print_done_42_" + std::to_string(id)), "1");
  EXPECT_EQ(cycle(), 2s);  // nothing more queued
  EXPECT_TRUE(log_.empty());
}

TEST_F(CloudPrintTest, DoneMarkerDecidesWhetherAJobPrintsAgain) {
  sign_in();
  const std::string token = server_->sessions().front().token;
  struct Case {
    std::optional<std::string> marker;
    bool prints;
  };
  // Only the exact text "1" counts as done; a trailing space, "11", other text or no marker all
  // print. In every case the job is still reported printed.
  const std::vector<Case> cases = {
      {"1", false}, {"1 ", true}, {"11", true}, {"yes", true}, {std::nullopt, true}};
  std::size_t printed = 0;
  for (const Case& c : cases) {
    const auto id = server_->queue_print_job(base64_encode(std::string("job")));
    if (c.marker) {
      ASSERT_TRUE(set_meta(store(), "cloud_print_done_42_" + std::to_string(id), *c.marker));
    }
    // Called directly with the session token and business 42, skipping the claim step.
    process_cloud_print_job(store(), *client_, token, 42, {id, base64_encode(std::string("job"))},
                            printer_, [](std::string_view) {});
    printed += c.prints ? 1 : 0;
    EXPECT_EQ(printer_.document_count(), printed) << c.marker.value_or("<none>");
    EXPECT_EQ(job(id).completion_status, "printed");
  }
}

TEST_F(CloudPrintTest, UnusablePayloadsAreReportedFailedWithoutPrinting) {
  sign_in();
  const std::string token = server_->sessions().front().token;
  // Empty text and malformed Base64 of several kinds (a line break inside or at the end, missing
  // padding, characters outside the standard alphabet, padding alone) all fail alike: nothing is
  // printed, no marker is written, and nothing is logged.
  for (const std::string payload :
       {"", "aGVs\nbG8=", "aGVsbG8", "-_-_", "aGVsbG9=", "====", "aGVsbG8=\n"}) {
    const auto id = server_->queue_print_job(payload);
    process_cloud_print_job(store(), *client_, token, 42, {id, payload}, printer_,
                            [this](std::string_view line) { log_.emplace_back(line); });
    EXPECT_EQ(job(id).completion_status, "failed") << payload;
    // A single error text covers every case.
    EXPECT_EQ(job(id).completion_error, "محتوای چاپ خالی یا نامعتبر است.") << payload;
    EXPECT_FALSE(meta("cloud_print_done_42_" + std::to_string(id)).has_value());
  }
  EXPECT_EQ(printer_.document_count(), 0u);
  EXPECT_TRUE(log_.empty());
}

// A job from the server is bound as one handed to the local print server: 2 MiB prints, a byte
// more is reported failed and never reaches the printer, and so is a job of 30 MB.
TEST_F(CloudPrintTest, AJobAboveTheLocalPrintLimitIsRefused) {
  sign_in();
  const std::string token = server_->sessions().front().token;
  struct Case {
    std::size_t size;
    bool prints;
  };
  // 2097152 is 2 MiB (2 × 1024 × 1024). Both 2097152 and 2097153 bytes encode to 2796204 Base64
  // characters (4 × 699051), yet only the first prints. The bound is therefore on the decoded
  // size.
  const std::vector<Case> cases = {{2097152, true}, {2097153, false}, {30'000'000, false}};
  std::size_t printed = 0;
  for (const Case& c : cases) {
    const std::string payload = base64_encode(std::string(c.size, 'R'));
    const auto id = server_->queue_print_job(payload);
    process_cloud_print_job(store(), *client_, token, 42, {id, payload}, printer_,
                            [this](std::string_view line) { log_.emplace_back(line); });
    printed += c.prints ? 1 : 0;
    EXPECT_EQ(printer_.document_count(), printed) << c.size;
    if (c.prints) {
      EXPECT_EQ(job(id).completion_status, "printed") << c.size;
    } else {
      EXPECT_EQ(job(id).completion_status, "failed") << c.size;
      EXPECT_EQ(job(id).completion_error, "محتوای چاپ بیش از حد بزرگ است.") << c.size;
      EXPECT_FALSE(meta("cloud_print_done_42_" + std::to_string(id)).has_value());
    }
  }
  // Claimed through the worker's own cycle as well.
  const auto id = server_->queue_print_job(base64_encode(std::string(2097153, 'R')));
  // A refused job ends the cycle with no pause, just as a printed one does.
  EXPECT_EQ(cycle(), 0s);
  EXPECT_EQ(job(id).completion_status, "failed");
  EXPECT_EQ(printer_.document_count(), printed);
}

TEST_F(CloudPrintTest, PrinterFailureIsLoggedAndReported) {
  sign_in();
  printer_.fail_with(AppError::validation("چاپگر باز نشد: offline (0x0406)"));
  const auto id = server_->queue_print_job(base64_encode(std::string("x")));
  // A failed print also asks for no pause before the next claim.
  EXPECT_EQ(cycle(), 0s);
  EXPECT_EQ(job(id).completion_status, "failed");
  EXPECT_EQ(job(id).completion_error, "چاپگر باز نشد: offline (0x0406)");
  // Exactly one log line, naming the job id and the printer's error text.
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(log_[0],
            "cloud print job " + std::to_string(id) + " failed: چاپگر باز نشد: offline (0x0406)");
  // A failed print writes no done marker.
  EXPECT_FALSE(meta("cloud_print_done_42_" + std::to_string(id)).has_value());
}

// Job ids restart with another business's queue (here another server, whose first job is 1
// again): the marker of business 42's job 1 must not pass business 43's job 1 off as printed,
// nor may a marker of the older form that names no business.
TEST_F(CloudPrintTest, AJobOfAnotherBusinessPrintsDespiteADoneMarkerForItsId) {
  sign_in();
  const auto first = server_->queue_print_job(base64_encode(std::string("A1")));
  // A fresh test server numbers its first job 1, which gives the id clash this test relies on.
  ASSERT_EQ(first, 1);
  EXPECT_EQ(cycle(), 0s);
  ASSERT_EQ(printer_.document_count(), 1u);
  EXPECT_EQ(meta("cloud_print_done_42_1"), "1");
  // A key without a business id. Its presence must not stop business 43's job 1 from printing.
  ASSERT_TRUE(set_meta(store(), "cloud_print_done_1", "1"));  // as older versions wrote it

  auto other = ts::TestServer::start();
  ASSERT_TRUE(other) << other.error();
  ts::ServerSettings settings = (*other)->settings();
  settings.business.id = 43;
  settings.business.service = "bakery";
  (*other)->set_settings(settings);
  // Replacing server_ releases the first server; the client is rebuilt for the new base URL.
  server_ = std::move(*other);
  auto client = new_api_client(server_->base_url());
  ASSERT_TRUE(client);
  client_ = std::make_unique<ApiClient>(std::move(*client));
  // The session now belongs to business 43, so the worker checks for cloud_print_done_43_<job>.
  sign_in(server_->add_session("device-1", 7), 43);

  const auto again = server_->queue_print_job(base64_encode(std::string("B1")));
  ASSERT_EQ(again, 1);
  EXPECT_EQ(cycle(), 0s);
  const auto documents = printer_.documents();
  ASSERT_EQ(documents.size(), 2u);
  EXPECT_EQ(std::string(documents[1].bytes.begin(), documents[1].bytes.end()), "B1");
  EXPECT_EQ(job(1).completion_status, "printed");
  EXPECT_EQ(meta("cloud_print_done_43_1"), "1");

  // The same business's own marker still stops a second print of a job offered again.
  process_cloud_print_job(store(), *client_, server_->sessions().front().token, 43,
                          {1, base64_encode(std::string("B1"))}, printer_, [](std::string_view) {});
  // The count stays at 2 because the marker cloud_print_done_43_1 written above stops the reprint.
  EXPECT_EQ(printer_.document_count(), 2u);
  EXPECT_TRUE(log_.empty());
}

TEST_F(CloudPrintTest, WaitsWithoutASessionOrAJobAndAfterAFailedClaim) {
  // Without a session the cycle waits 5 s and sends no request.
  EXPECT_EQ(cycle(), 5s);  // no session
  sign_in(" \t ");
  EXPECT_EQ(cycle(), 5s);  // a blank token counts as none
  // Neither the missing session nor the blank token reached the server.
  EXPECT_TRUE(server_->requests().empty());
  EXPECT_TRUE(log_.empty());

  sign_in();
  EXPECT_EQ(cycle(), 2s);  // no job waiting

  // With revoked tokens the claim fails: one log line and the same 5 s wait as with no session.
  server_->revoke_tokens();
  EXPECT_EQ(cycle(), 5s);
  ASSERT_EQ(log_.size(), 1u);
  // rfind with position 0 returns 0 only when the line begins with the prefix.
  EXPECT_EQ(log_[0].rfind("cloud print claim failed: ", 0), 0u) << log_[0];
}

TEST_F(CloudPrintTest, WorkerLoopWaitsAsEachCycleAsks) {
  sign_in();
  server_->queue_print_job(base64_encode(std::string("a")));
  server_->queue_print_job(base64_encode(std::string("b")));
  std::vector<std::chrono::seconds> waits;
  // Records each pause and returns false on the third, which ends the worker loop. Two queued jobs
  // give 0 s and 0 s, then 2 s once the queue is empty.
  const auto wait = [&](std::chrono::seconds pause) {
    waits.push_back(pause);
    return waits.size() < 3;
  };
  auto shared_printer = std::make_shared<FakeRawPrinter>();
  // The worker is given only the base URL, the store and a shared printer, so the jobs are counted
  // on shared_printer rather than on printer_.
  run_cloud_print_worker(server_->base_url(), store_, shared_printer, wait,
                         [](std::string_view) {});
  EXPECT_EQ(waits, (std::vector<std::chrono::seconds>{0s, 0s, 2s}));
  EXPECT_EQ(shared_printer->document_count(), 2u);
}

}  // namespace
}  // namespace zelkor

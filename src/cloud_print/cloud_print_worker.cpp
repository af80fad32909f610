/*
 * Claims cloud print jobs one at a time, prints them and reports each outcome.
 * run_cloud_print_worker builds one ApiClient and repeats run_cloud_print_cycle, passing the pause
 * it returns to wait. Each cycle loads the device session and claims a job, and
 * process_cloud_print_job then handles that job. That handling checks the done marker, the payload
 * size and its decoding, prints with the stored or default settings, writes the marker and
 * reports. Every path through it ends in exactly one report.
 */
#include "cloud_print/cloud_print_worker.h"

#include <chrono>
#include <exception>
#include <iostream>
#include <thread>

#include "api/endpoints.h"
#include "cloud_print/cloud_print_texts.h"
#include "core/base64.h"
#include "printing/cups_raw_printer.h"
#include "printing/print_settings_storage.h"
#include "printing/text_bounds.h"
#include "storage/session_store.h"

namespace zelkor {
namespace {

void report(ApiClient& client, std::string_view token, std::int64_t id, std::string_view status,
            const std::optional<std::string>& error) {
  // The report is never retried; its answer and its failure are both ignored.
  (void)api_complete_print_job(client, token, id, status, error);
}

}  // namespace

std::string cloud_print_done_key(std::int64_t business_id, std::int64_t job_id) {
  // Example: business 7 and job 42 give "cloud_print_done_7_42".
  return std::string(kCloudPrintDonePrefix) + std::to_string(business_id) + "_" +
         std::to_string(job_id);
}

void process_cloud_print_job(Storage& storage, ApiClient& client, std::string_view token,
                             std::int64_t business_id, const PrintJobPayload& job,
                             RawPrinter& printer, const CloudPrintLog& log) {
  const std::string marker_key = cloud_print_done_key(business_id, job.id);
  // Only a stored "1" counts; a failed read or a missing key falls through to printing.
  if (auto marker = get_meta(storage, marker_key); marker && *marker && **marker == "1") {
    // Already printed: the job is reported again without printing.
    report(client, token, job.id, "printed", std::nullopt);
    return;
  }
  // Base64 carries three bytes in four characters: a longer text cannot be within the limit and
  // is refused before it is decoded.
  constexpr std::size_t kLongestPayloadText = (kOutsideJobLimit + 2) / 3 * 4;
  // The bound is the padded length of limit bytes: a limit of 10 would allow 16 characters.
  if (job.payload_base64.size() > kLongestPayloadText) {
    report(client, token, job.id, "failed", std::string(kCloudPayloadTooLarge));
    return;
  }
  const auto bytes = base64_decode(job.payload_base64);
  // A text within the bound can still decode to up to two bytes over the limit (16 characters
  // decode to 12 bytes), so the decoded size is checked exactly.
  if (bytes && bytes->size() > kOutsideJobLimit) {
    report(client, token, job.id, "failed", std::string(kCloudPayloadTooLarge));
    return;
  }
  // Checked after the size, so an oversized decodable payload is reported as too large rather than
  // invalid.
  if (!bytes || bytes->empty()) {
    report(client, token, job.id, "failed", std::string(kCloudPayloadInvalid));
    return;
  }
  auto settings = load_print_settings(storage);
  // Settings that fail to load fall back to the defaults instead of failing the job.
  const PrintSettings used = settings ? std::move(*settings) : default_print_settings();
  if (auto printed = printer.print_raw(used.printer_name, *bytes); !printed) {
    const std::string text = app_error_text(printed.error());
    log("cloud print job " + std::to_string(job.id) + " failed: " + text);
    // No marker is written on failure, so a job offered again is printed again.
    report(client, token, job.id, "failed", text);
    return;
  }
  // A marker that cannot be written is ignored: the job is still reported printed.
  (void)set_meta(storage, marker_key, "1");
  report(client, token, job.id, "printed", std::nullopt);
}

std::chrono::seconds run_cloud_print_cycle(Storage& storage, ApiClient& client, RawPrinter& printer,
                                           const CloudPrintLog& log) {
  auto session = load_device_session(storage);
  // Without a session or with a blank token nothing is claimed.
  if (!session || !*session || is_blank((*session)->token)) return kCloudWaitNoSession;
  const std::string token = (*session)->token;
  const std::int64_t business_id = (*session)->business_id;
  auto claimed = api_claim_print_job(client, token);
  if (!claimed) {
    log("cloud print claim failed: " + app_error_text(claimed.error()));
    return kCloudWaitClaimFailed;
  }
  if (!claimed->job) return kCloudWaitNoJob;
  process_cloud_print_job(storage, client, token, business_id, *claimed->job, printer, log);
  // No pause after a job, so the next cycle claims at once and the queue drains quickly.
  return std::chrono::seconds{0};
}

void run_cloud_print_worker(std::string_view base, std::shared_ptr<Storage> storage,
                            std::shared_ptr<RawPrinter> printer,
                            const std::function<bool(std::chrono::seconds)>& wait,
                            const CloudPrintLog& log) {
  // Built once; the same client serves every cycle on this thread.
  auto client = new_api_client(base);
  if (!client) {
    log("cloud print worker could not start: " + app_error_text(client.error()));
    return;
  }
  for (;;) {
    // Thread entry: a cycle that throws is reported as one line and the worker goes on after
    // the longest pause.
    std::chrono::seconds pause = kCloudWaitNoSession;
    try {
      pause = run_cloud_print_cycle(*storage, *client, *printer, log);
    } catch (const std::exception& error) {
      log(std::string("cloud print cycle failed: ") + error.what());
    }
    // After a handled job wait receives zero seconds; a false answer ends the worker.
    if (!wait(pause)) return;
  }
}

}  // namespace zelkor

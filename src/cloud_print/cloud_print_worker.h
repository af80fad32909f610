// The cloud print worker: one thread that asks the server for the next print job queued for
// this device, prints its bytes once on the configured printer and reports the outcome. A job
// printed here is remembered under the meta key "cloud_print_done_<business>_<id>" before it is
// reported, so a job offered again after a lost report is not printed twice. Job ids are only
// unique within one business's queue: after the register signs in to another business (or
// another server), a job whose id an old one had must still print, so the marker names the
// business of the session that claimed it.
// Markers of the older form "cloud_print_done_<id>" do not say which business printed the job
// and are no longer read: a job is never skipped on a marker that may belong to someone else.
// The cost is that a job whose report was lost just before an update can print once more.
// Ownership: the worker owns its ApiClient; it shares the Storage and the printer.
// Thread contract: the worker's ApiClient is used by its own thread only; the Storage and the
// printer are safe to share. Waits go through a function so tests can run cycles without time.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "api/api_client.h"
#include "api/server_records.h"
#include "printing/raw_printer.h"
#include "storage/storage.h"

namespace zelkor {

inline constexpr std::string_view kCloudPrintDonePrefix = "cloud_print_done_";
// Waits between cycles.
inline constexpr std::chrono::seconds kCloudWaitNoSession{5};
inline constexpr std::chrono::seconds kCloudWaitClaimFailed{5};
inline constexpr std::chrono::seconds kCloudWaitNoJob{2};

// Receives one failure line (without its line end).
using CloudPrintLog = std::function<void(std::string_view)>;

// The done marker's meta key of a job claimed for a business:
// "cloud_print_done_" + business id + "_" + job id, both in decimal.
std::string cloud_print_done_key(std::int64_t business_id, std::int64_t job_id);

// Handles one job claimed with the session of `business_id` and reports it; nothing fails out of
// it.
void process_cloud_print_job(Storage& storage, ApiClient& client, std::string_view token,
                             std::int64_t business_id, const PrintJobPayload& job,
                             RawPrinter& printer, const CloudPrintLog& log);

// One cycle: device session, claim, and the job if one came. Gives the wait before the next.
std::chrono::seconds run_cloud_print_cycle(Storage& storage, ApiClient& client, RawPrinter& printer,
                                           const CloudPrintLog& log);

// Builds the client from the base address and runs cycles until `wait` answers false.
// A client that cannot be built writes its line and ends the worker.
void run_cloud_print_worker(std::string_view base, std::shared_ptr<Storage> storage,
                            std::shared_ptr<RawPrinter> printer,
                            const std::function<bool(std::chrono::seconds)>& wait,
                            const CloudPrintLog& log);

}  // namespace zelkor

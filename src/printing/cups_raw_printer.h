// CupsRawPrinter: the RawPrinter of the system's CUPS print service. Every print opens its own
// connection to the CUPS server named by the environment (CUPS_SERVER) or the system default,
// creates one job named "Zelkor POS Receipt", sends the bytes as one raw document and closes
// the connection; a failure after the job exists cancels it.
// Nothing here waits without an end: a print server that stops answering (a stalled cupsd)
// fails the print with a time-out text once a limit of CupsLimits fires, so the caller (the
// cashier's command, a print server connection, the cloud worker) always gets an answer.
// Thread contract: stateless apart from the fixed limits; any number of threads may print at
// once.
#pragma once

#include <chrono>

#include "printing/raw_printer.h"

namespace zelkor {

// The time limits of talking to CUPS. The per-call limits fit inside the whole one, which is
// what a cashier waits at most for a print or the printer list.
struct CupsLimits {
  // Reaching the server.
  std::chrono::milliseconds connect{4000};
  // Each request and its answer: looking the printer up, creating the job, starting, each
  // write of and finishing the document, listing the printers, naming the default.
  std::chrono::milliseconds request{8000};
  // Cancelling a job that failed, reaching the server again included; kept back from the
  // whole limit so that a cancel still has its time when the print ran out of its own.
  std::chrono::milliseconds cancel{3000};
  // A whole print (its cancel included) or a whole printer list.
  std::chrono::milliseconds whole{20000};
};

class CupsRawPrinter final : public RawPrinter {
 public:
  explicit CupsRawPrinter(CupsLimits limits = {}) : limits_(limits) {}

  Result<void> print_parts(std::string_view printer, std::span<const ByteView> parts) override;
  // The print ends by the earlier of `deadline` and the whole limit.
  Result<void> print_parts_until(std::string_view printer, std::span<const ByteView> parts,
                                 Clock::time_point deadline) override;
  PrinterList enumerate_printers() override;

 private:
  void cancel_job(const std::string& printer, int job_id, Clock::time_point end) const;

  const CupsLimits limits_;
};

}  // namespace zelkor

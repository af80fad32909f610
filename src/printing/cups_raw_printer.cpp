#include "printing/cups_raw_printer.h"

#include <cups/cups.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "core/text.h"
#include "printing/cups_connection.h"
#include "printing/printing_texts.h"
#include "printing/text_bounds.h"

namespace zelkor {
namespace {

// Largest piece handed to the connection at once.
constexpr std::size_t kWriteChunk = 64 * 1024;

// The system's own words (when it gave any), ", " and "0x<status>" (four or more upper-case
// hex digits): the error's detail, for whoever looks into the failure.
std::string failure_detail(const CupsFailure& failure) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%04X", failure.status);
  std::string detail;
  if (!failure.detail.empty()) detail = failure.detail + ", ";
  detail += code;
  return detail;
}

// The step, the time-out as its reason when the step was cut short, and the sentence's end.
AppError step_failure(std::string_view step, const CupsFailure& failure) {
  std::string text(step);
  if (failure.timed_out) {
    text += kReasonSeparator;
    text += kPrintServiceTimedOut;
  }
  text += kSentenceEnd;
  return AppError::validation(std::move(text)).with_detail(failure_detail(failure));
}

// The Persian reason of a print service status.
std::string_view open_reason(const CupsFailure& failure) {
  if (failure.timed_out) return kPrintServiceTimedOut;
  switch (static_cast<ipp_status_t>(failure.status)) {
    case IPP_STATUS_ERROR_NOT_FOUND:
      return kPrinterNotFound;
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
      return kPrinterNotPermitted;
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
      return kPrinterUnavailable;
    case IPP_STATUS_ERROR_BUSY:
      return kPrinterBusy;
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
      return kPrinterNotAccepting;
    case IPP_STATUS_ERROR_DEVICE:
      return kPrinterDeviceError;
    default:
      return kPrintServiceError;
  }
}

// kPrinterOpenFailed and the Persian reason: the cashier reads why, whole; the technical words
// are the detail.
AppError open_failure(const CupsFailure& failure) {
  std::string text(kPrinterOpenFailed);
  text += open_reason(failure);
  text += kSentenceEnd;
  return AppError::validation(std::move(text)).with_detail(failure_detail(failure));
}

// The open failure for a name that no destination can have.
AppError not_found_failure() {
  return open_failure({static_cast<unsigned>(IPP_STATUS_ERROR_NOT_FOUND),
                       "The printer or class does not exist.", false});
}

// Asks the server for the printer's (or class's) name alone; true when it has one by that name.
// The library's own lookup is not used: when the server does not answer, it goes on to search
// the network through a connection of its own that has no time limit.
bool printer_exists(http_t* http, const std::string& name) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                   "/printers/%s", name.c_str());
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
               "printer-name");
  ipp_t* response = cupsDoRequest(http, request, "/");  // frees the request
  const bool found = response != nullptr && cupsLastError() <= IPP_STATUS_OK_CONFLICTING;
  ippDelete(response);
  return found;
}

}  // namespace

Result<void> CupsRawPrinter::print_parts(std::string_view printer,
                                         std::span<const ByteView> parts) {
  return print_parts_until(printer, parts, Clock::time_point::max());
}

Result<void> CupsRawPrinter::print_parts_until(std::string_view printer,
                                               std::span<const ByteView> parts,
                                               Clock::time_point deadline) {
  const std::string name(printer);
  const auto now = Clock::now();
  const auto whole_end = deadline - now < limits_.whole ? deadline : now + limits_.whole;
  // The steps leave the cancel its time.
  const auto steps_end = whole_end - limits_.cancel;

  auto opened = CupsConnection::open(steps_end, limits_.connect);
  if (!opened) return fail(open_failure(opened.error()));
  CupsConnection* http = &*opened;
  // An empty name would make CUPS pick the default destination; the caller named none.
  if (name.empty() || name.find('\0') != std::string::npos) return fail(not_found_failure());
  if (!http->begin_call(limits_.request) || !printer_exists(http->get(), name)) {
    return fail(open_failure(http->failure()));
  }

  // CUPS refuses an empty document, and a job without one would stay in the queue for ever;
  // with nothing to send the named printer having been found is the whole print.
  const bool empty =
      std::all_of(parts.begin(), parts.end(), [](const ByteView part) { return part.empty(); });
  if (empty) return {};

  const std::string title(kRawDocumentName);
  const int job_id = http->begin_call(limits_.request)
                         ? cupsCreateJob(http->get(), name.c_str(), title.c_str(), 0, nullptr)
                         : 0;
  if (job_id <= 0) return fail(step_failure(kDocumentStartFailed, http->failure()));

  // The failure is taken before the cancel, which makes calls of its own; the broken
  // connection is closed first, so the server drops the request it may still be reading.
  const auto cancelled = [&](AppError error) {
    http->close();
    cancel_job(name, job_id, whole_end);
    return fail(std::move(error));
  };

  if (!http->begin_call(limits_.request) ||
      cupsStartDocument(http->get(), name.c_str(), job_id, title.c_str(), CUPS_FORMAT_RAW, 1) !=
          HTTP_STATUS_CONTINUE) {
    return cancelled(step_failure(kPageStartFailed, http->failure()));
  }
  for (const ByteView part : parts) {
    for (std::size_t offset = 0; offset < part.size(); offset += kWriteChunk) {
      const std::size_t length = std::min(kWriteChunk, part.size() - offset);
      if (!http->begin_call(limits_.request) ||
          cupsWriteRequestData(http->get(), reinterpret_cast<const char*>(part.data() + offset),
                               length) != HTTP_STATUS_CONTINUE) {
        return cancelled(step_failure(kPrinterWriteFailed, http->failure()));
      }
    }
  }
  // The server answers for the document only here; a refusal means it did not arrive whole,
  // while no answer at all leaves the write unconfirmed.
  if (!http->begin_call(limits_.request) ||
      cupsFinishDocument(http->get(), name.c_str()) > IPP_STATUS_OK_CONFLICTING) {
    return cancelled(http->timed_out() ? step_failure(kPrinterWriteFailed, http->failure())
                                       : AppError::validation(std::string(kReceiptNotAllSent)));
  }
  return {};
}

void CupsRawPrinter::cancel_job(const std::string& printer, int job_id,
                                Clock::time_point end) const {
  auto http = CupsConnection::open(end, limits_.cancel);
  if (!http || !http->begin_call(limits_.cancel)) return;
  // Best effort: a job the server does not cancel now ends by its own rules.
  (void)cupsCancelJob2(http->get(), printer.c_str(), job_id, 0);
}

PrinterList CupsRawPrinter::enumerate_printers() {
  PrinterList list;
  auto http = CupsConnection::open(Clock::now() + limits_.whole, limits_.connect);
  if (!http || !http->begin_call(limits_.request)) return list;
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(http->get(), &dests);
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    if (dests[i].name != nullptr) names.emplace_back(utf8_lossy(dests[i].name));
  }
  cupsFreeDests(count, dests);
  list.printers = sorted_printer_names(std::move(names));

  // With no name the lookup only reads the local defaults and asks the server; it never
  // searches the network.
  if (!http->begin_call(limits_.request)) return list;
  if (cups_dest_t* fallback = cupsGetNamedDest(http->get(), nullptr, nullptr)) {
    if (fallback->name != nullptr && !is_blank(fallback->name)) {
      list.default_printer = utf8_lossy(fallback->name);
    }
    cupsFreeDests(1, fallback);
  }
  return list;
}

}  // namespace zelkor

#include "printing/cups_raw_printer.h"

#include <cups/cups.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "printing/text_bounds.h"

namespace zelkor {
namespace {

struct HttpCloser {
  void operator()(http_t* http) const { httpClose(http); }
};
using HttpConnection = std::unique_ptr<http_t, HttpCloser>;

// Connection time-out in milliseconds.
constexpr int kConnectTimeoutMs = 30000;
// Largest piece handed to the connection at once.
constexpr std::size_t kWriteChunk = 64 * 1024;

HttpConnection connect_to_cups() {
  return HttpConnection(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(),
                                     1, kConnectTimeoutMs, nullptr));
}

std::string last_error_text() {
  const char* text = cupsLastErrorString();
  return utf8_lossy(text != nullptr ? text : "");
}

// "<step>: کد خطای سیستم <status> (<CUPS text>)", the status in unsigned decimal.
AppError step_failure(std::string_view step) {
  const auto status = static_cast<unsigned>(cupsLastError());
  std::string text(step);
  text += kSystemErrorCode;
  text += std::to_string(status);
  const std::string detail = last_error_text();
  if (!detail.empty()) text += " (" + detail + ")";
  return AppError::validation(std::move(text));
}

// "چاپگر باز نشد: <CUPS text> (0x<status>)", the status as four or more upper-case hex digits.
AppError open_failure() {
  char code[16];
  std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(cupsLastError()));
  std::string text(kPrinterOpenFailed);
  const std::string detail = last_error_text();
  if (!detail.empty()) {
    text += detail + " (" + code + ")";
  } else {
    text += code;
  }
  return AppError::validation(std::move(text));
}

// The open failure for a name that no destination has.
AppError not_found_failure() {
  char code[16];
  std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(IPP_STATUS_ERROR_NOT_FOUND));
  return AppError::validation(std::string(kPrinterOpenFailed) +
                              "The printer or class does not exist. (" + code + ")");
}

}  // namespace

Result<void> CupsRawPrinter::print_parts(std::string_view printer,
                                         std::span<const ByteView> parts) {
  const std::string name(printer);
  HttpConnection http = connect_to_cups();
  if (!http) return fail(open_failure());
  // An empty name would make CUPS pick the default destination; the caller named none.
  if (name.empty() || name.find('\0') != std::string::npos) return fail(not_found_failure());
  cups_dest_t* dest = cupsGetNamedDest(http.get(), name.c_str(), nullptr);
  if (dest == nullptr) {
    // Without an IPP error of its own, nothing answered to that name.
    return fail(cupsLastError() <= IPP_STATUS_OK_CONFLICTING ? not_found_failure()
                                                             : open_failure());
  }
  cupsFreeDests(1, dest);

  // CUPS refuses an empty document, and a job without one would stay in the queue for ever;
  // with nothing to send the named printer having been found is the whole print.
  const bool empty =
      std::all_of(parts.begin(), parts.end(), [](const ByteView part) { return part.empty(); });
  if (empty) return {};

  const std::string title(kRawDocumentName);
  const int job_id = cupsCreateJob(http.get(), name.c_str(), title.c_str(), 0, nullptr);
  if (job_id <= 0) return fail(step_failure(kDocumentStartFailed));

  const auto cancel = [&] { cupsCancelJob2(http.get(), name.c_str(), job_id, 0); };

  if (cupsStartDocument(http.get(), name.c_str(), job_id, title.c_str(), CUPS_FORMAT_RAW, 1) !=
      HTTP_STATUS_CONTINUE) {
    AppError error = step_failure(kPageStartFailed);
    cancel();
    return fail(std::move(error));
  }
  for (const ByteView part : parts) {
    for (std::size_t offset = 0; offset < part.size(); offset += kWriteChunk) {
      const std::size_t length = std::min(kWriteChunk, part.size() - offset);
      if (cupsWriteRequestData(http.get(), reinterpret_cast<const char*>(part.data() + offset),
                               length) != HTTP_STATUS_CONTINUE) {
        AppError error = step_failure(kPrinterWriteFailed);
        // The request is broken off mid-document; finish it so the connection can cancel.
        (void)cupsFinishDocument(http.get(), name.c_str());
        cancel();
        return fail(std::move(error));
      }
    }
  }
  // The server answers for the document only here; a refusal means it did not arrive whole.
  if (cupsFinishDocument(http.get(), name.c_str()) > IPP_STATUS_OK_CONFLICTING) {
    cancel();
    return fail(AppError::validation(std::string(kReceiptNotAllSent)));
  }
  return {};
}

PrinterList CupsRawPrinter::enumerate_printers() {
  PrinterList list;
  HttpConnection http = connect_to_cups();
  if (!http) return list;
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(http.get(), &dests);
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    if (dests[i].name != nullptr) names.emplace_back(utf8_lossy(dests[i].name));
  }
  cupsFreeDests(count, dests);
  list.printers = sorted_printer_names(std::move(names));

  if (cups_dest_t* fallback = cupsGetNamedDest(http.get(), nullptr, nullptr)) {
    if (fallback->name != nullptr && !is_blank(fallback->name)) {
      list.default_printer = utf8_lossy(fallback->name);
    }
    cupsFreeDests(1, fallback);
  }
  return list;
}

}  // namespace zelkor

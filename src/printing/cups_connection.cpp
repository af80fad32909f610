#include "printing/cups_connection.h"

#include <cups/cups.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "core/text.h"

namespace zelkor {

using std::chrono::milliseconds;

namespace {

// How long libcups waits at a stretch before it asks the watch whether to go on. Short, so a
// limit fires soon after it is due; the waits themselves cost nothing.
constexpr double kWaitSliceSeconds = 0.25;

milliseconds time_left(CupsConnection::Clock::time_point end) {
  return std::chrono::duration_cast<milliseconds>(end - CupsConnection::Clock::now());
}

// "2 s" for whole seconds, "1500 ms" otherwise.
std::string limit_text(milliseconds limit) {
  if (limit.count() % 1000 == 0) return std::to_string(limit.count() / 1000) + " s";
  return std::to_string(limit.count()) + " ms";
}

// A server that stopped answering is, to this client, a service that is not available.
CupsFailure time_out(std::string_view reason) {
  return {static_cast<unsigned>(IPP_STATUS_ERROR_SERVICE_UNAVAILABLE),
          std::string(std::strerror(ETIMEDOUT)) + ": " + std::string(reason), true};
}

CupsFailure no_answer_within(milliseconds limit) {
  return time_out("the print service did not answer within " + limit_text(limit));
}

CupsFailure last_failure() {
  const char* text = cupsLastErrorString();
  return {static_cast<unsigned>(cupsLastError()), utf8_lossy(text != nullptr ? text : ""), false};
}

}  // namespace

struct CupsConnection::Watch {
  Clock::time_point end;       // no call may wait past this
  milliseconds whole{0};       // from the connect to `end`, for the failure text
  Clock::time_point call_end;  // the current call's limit
  milliseconds call_limit{0};  // that limit as a length, for the failure text
  bool fired = false;
};

int CupsConnection::keep_waiting(http_t*, void* data) {
  auto* watch = static_cast<Watch*>(data);
  if (Clock::now() < watch->call_end) return 1;
  watch->fired = true;
  return 0;
}

Expected<CupsConnection, CupsFailure> CupsConnection::open(Clock::time_point end,
                                                           milliseconds connect_limit) {
  const milliseconds limit = std::min(connect_limit, time_left(end));
  if (limit <= milliseconds(0))
    return fail(time_out("no time was left to reach the print service"));
  const auto started = Clock::now();
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                              static_cast<int>(limit.count()), nullptr);
  if (http == nullptr) {
    if (Clock::now() - started >= limit) return fail(no_answer_within(limit));
    return fail(last_failure());
  }
  auto watch = std::make_unique<Watch>();
  watch->end = end;
  watch->whole = time_left(end);
  watch->call_end = end;
  watch->call_limit = watch->whole;
  // Also bounds every single send and receive on the socket (libcups sets SO_SNDTIMEO and
  // SO_RCVTIMEO from it), so a full send buffer cannot block past the watch either.
  httpSetTimeout(http, kWaitSliceSeconds, &keep_waiting, watch.get());
  return CupsConnection(http, std::move(watch));
}

CupsConnection::CupsConnection(http_t* http, std::unique_ptr<Watch> watch)
    : http_(http), watch_(std::move(watch)) {}

CupsConnection::CupsConnection(CupsConnection&& other) noexcept
    : http_(std::exchange(other.http_, nullptr)), watch_(std::move(other.watch_)) {}

CupsConnection& CupsConnection::operator=(CupsConnection&& other) noexcept {
  if (this != &other) {
    close();
    http_ = std::exchange(other.http_, nullptr);
    watch_ = std::move(other.watch_);
  }
  return *this;
}

CupsConnection::~CupsConnection() { close(); }

void CupsConnection::close() {
  if (http_ != nullptr) httpClose(std::exchange(http_, nullptr));
}

bool CupsConnection::begin_call(milliseconds limit) {
  const auto now = Clock::now();
  const milliseconds left = std::chrono::duration_cast<milliseconds>(watch_->end - now);
  if (limit < left) {
    watch_->call_limit = limit;
    watch_->call_end = now + limit;
  } else {
    watch_->call_limit = std::max(left, milliseconds(0));
    watch_->call_end = watch_->end;
  }
  if (watch_->call_limit <= milliseconds(0)) watch_->fired = true;
  return !watch_->fired;
}

bool CupsConnection::timed_out() const { return watch_->fired; }

CupsFailure CupsConnection::failure() const {
  if (!watch_->fired) return last_failure();
  // The call's own limit, or the time of the whole connection running out.
  if (watch_->call_end < watch_->end) return no_answer_within(watch_->call_limit);
  return time_out("the print service did not finish within " + limit_text(watch_->whole));
}

}  // namespace zelkor

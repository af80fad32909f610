// CupsConnection: one connection to the CUPS server whose every wait has an end. libcups would
// otherwise wait for ever on a server that accepted the connection and then stopped answering;
// here each request runs under a call limit (begin_call), never past the connection's own end,
// and when the limit fires libcups gives the wait up and the request fails. failure() then
// names the time-out instead of the library's bare error.
// Ownership: owns its http_t (closed by the destructor) and the watch its time-out callback
// reads. Thread contract: one thread at a time; libcups keeps its last error per thread, so
// failure() must be read on the thread that made the failing call.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "core/result.h"

typedef struct _http_s http_t;  // NOLINT: libcups's own spelling of its connection type

namespace zelkor {

// Why a CUPS call failed: the IPP status (or the library's stand-in for a transport failure)
// and a description in the library's words, or the time-out that cut the call short.
struct CupsFailure {
  unsigned status = 0;
  std::string detail;
  bool timed_out = false;  // the call was cut short by its time limit
};

class CupsConnection {
 public:
  using Clock = std::chrono::steady_clock;

  // Connects to the server libcups names for this thread (cupsServer(), ippPort()), waiting at
  // most `connect_limit` and never past `end`. No time left at all is a time-out failure.
  static Expected<CupsConnection, CupsFailure> open(Clock::time_point end,
                                                    std::chrono::milliseconds connect_limit);

  CupsConnection(CupsConnection&&) noexcept;
  CupsConnection& operator=(CupsConnection&&) noexcept;
  ~CupsConnection();

  http_t* get() const { return http_; }
  // Closes the connection now; the server drops a request it was still reading.
  void close();

  // The requests from now on may wait until min(now + limit, end of the connection); returns
  // false, firing the limit at once, when that moment has already passed.
  bool begin_call(std::chrono::milliseconds limit);
  // True once a call ran into its limit; the connection is then of no further use.
  bool timed_out() const;
  // The failure of the last call on this thread, the time-out named when it was one.
  CupsFailure failure() const;

 private:
  struct Watch;
  CupsConnection(http_t* http, std::unique_ptr<Watch> watch);
  // libcups's time-out callback on the watch: 1 keeps waiting, 0 gives the wait up.
  static int keep_waiting(http_t* http, void* data);

  http_t* http_ = nullptr;
  std::unique_ptr<Watch> watch_;  // the time-out callback's data; stays put when moved
};

}  // namespace zelkor

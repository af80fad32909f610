// A blocking test client for the local print server: connects to 127.0.0.1, sends raw bytes,
// may end its sending side, and reads the answer until the server closes. Also a settings
// source whose record and failure the test sets.
// Ownership: a LoopbackClient owns its socket. Thread contract: one thread per client;
// TestSettingsSource guards its record with its own mutex.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "printing/print_settings_meta.h"

namespace zelkor::test_support {

struct RawAnswer {
  std::string text;  // everything the server sent
  int code = 0;      // from the status line; 0 when nothing came
  std::string body;  // after the blank line
};

RawAnswer parse_raw_answer(std::string text);

class LoopbackClient {
 public:
  explicit LoopbackClient(std::uint16_t port);
  ~LoopbackClient();
  LoopbackClient(const LoopbackClient&) = delete;
  LoopbackClient& operator=(const LoopbackClient&) = delete;

  bool connected() const { return fd_ >= 0; }
  int descriptor() const { return fd_; }
  bool send(std::string_view bytes);
  void end_sending();
  // Reads until the server closes (bounded by a generous receive time-out).
  RawAnswer read_answer();
  void close();

 private:
  int fd_ = -1;
};

// Waits until the server has closed `count` of the clients, none of which it answers.
void wait_for_closed(const std::vector<std::unique_ptr<LoopbackClient>>& clients,
                     std::size_t count);

// Sends one whole request, ends the sending side when asked, and reads the answer.
RawAnswer http_exchange(std::uint16_t port, std::string_view request, bool end_sending = false);

class TestSettingsSource final : public PrintSettingsSource {
 public:
  explicit TestSettingsSource(PrintSettings settings) : settings_(std::move(settings)) {}
  Result<PrintSettings> load() override;
  void set(PrintSettings settings);
  void fail_loads(bool failing);

 private:
  std::mutex mutex_;
  PrintSettings settings_;  // guarded by mutex_
  bool failing_ = false;    // guarded by mutex_
};

}  // namespace zelkor::test_support

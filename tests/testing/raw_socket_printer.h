// RawSocketPrinter: what a network receipt printer looks like to CUPS's socket backend: a TCP
// listener on 127.0.0.1 that takes each connection's bytes until the sender closes.
// Ownership: owns its listening socket and its one thread; the destructor wakes and joins it.
// Thread contract: documents() waits on the internal mutex; safe from any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace zelkor::test_support {

class RawSocketPrinter {
 public:
  RawSocketPrinter();
  ~RawSocketPrinter();
  RawSocketPrinter(const RawSocketPrinter&) = delete;
  RawSocketPrinter& operator=(const RawSocketPrinter&) = delete;

  int port() const { return port_; }
  // The bytes of the next received document, waiting at most `limit` for it to complete.
  std::optional<std::vector<std::uint8_t>> next_document(std::chrono::seconds limit);
  // Documents received so far and not yet taken.
  std::size_t waiting_documents();

 private:
  void serve();

  int listen_fd_ = -1;
  int wake_[2] = {-1, -1};
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::vector<std::uint8_t>> documents_;  // guarded by mutex_
};

}  // namespace zelkor::test_support

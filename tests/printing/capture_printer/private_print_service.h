// PrivatePrintService: a cupsd of its own for a test program outside GoogleTest, with its
// configuration, spool and unix socket in a fresh temporary folder, so that a test can print
// through real CUPS without touching the machine's print service. The cupsd child is bound to
// die with this process however it ends.
// Ownership: owns the cupsd child and the folder; the destructor stops the child and removes
// the folder. Thread contract: create and destroy on one thread; add_raw_queue from any thread.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "core/result.h"

namespace zelkor::test_support {

class PrivatePrintService {
 public:
  // Starts cupsd (bounded wait for its socket). `parent` holds the temporary folder.
  static Expected<std::unique_ptr<PrivatePrintService>, std::string> start(
      const std::string& parent);
  ~PrivatePrintService();
  PrivatePrintService(const PrivatePrintService&) = delete;
  PrivatePrintService& operator=(const PrivatePrintService&) = delete;

  // The value of CUPS_SERVER that reaches this cupsd: its unix socket's path.
  const std::string& socket_path() const { return socket_; }

  // Adds an enabled raw queue (no model) sending to socket://127.0.0.1:port.
  Expected<void, std::string> add_raw_queue(const std::string& name, int port) const;

 private:
  PrivatePrintService() = default;

  std::string folder_;
  std::string socket_;
  pid_t pid_ = -1;
};

}  // namespace zelkor::test_support

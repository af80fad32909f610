// PrivateCupsd: a cupsd of the test's own, with its configuration, spool, logs and unix socket in
// a fresh folder, so that a test prints through real CUPS without touching the machine's print
// service. Every local operation is allowed without authentication; the cupsd listens only on
// its socket. The child is bound to die with the process that started it, however that ends,
// even when a test had frozen it, and runs in a session of its own, so that the signals meant
// for the starter's process group (a hang-up, a continue) neither resume nor reload it.
// Ownership: owns the cupsd child and its folder; the destructor resumes and stops the child,
// then removes the folder.
// Thread contract: start and destroy on one thread; the other members may run on any thread.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/result.h"

namespace zelkor::test_support {

struct PrivateCupsdOptions {
  // Whether finished jobs stay listed (with their states) after they are done.
  bool keep_job_history = true;
};

class PrivateCupsd {
 public:
  static constexpr const char* kCupsd = "/usr/sbin/cupsd";

  // Whether cupsd is installed where it is started from.
  static bool installed();

  // Starts cupsd in a fresh folder "cupsd-XXXXXX" under `parent`, waiting (bounded) for its
  // socket to answer.
  static Expected<std::unique_ptr<PrivateCupsd>, std::string> start(
      const std::filesystem::path& parent, PrivateCupsdOptions options = {});
  ~PrivateCupsd();
  PrivateCupsd(const PrivateCupsd&) = delete;
  PrivateCupsd& operator=(const PrivateCupsd&) = delete;

  // The value of CUPS_SERVER that reaches this cupsd: its unix socket's path.
  const std::string& socket_path() const { return socket_; }
  const std::filesystem::path& folder() const { return folder_; }

  // Runs an administration program (lpadmin, cupsreject, ...) given as its argument vector, with
  // CUPS_SERVER pointing at this cupsd and its output discarded; fails unless it exits with 0.
  Expected<void, std::string> run(const std::vector<std::string>& arguments) const;
  // Adds an enabled raw queue (no model) sending to socket://127.0.0.1:port.
  Expected<void, std::string> add_raw_queue(const std::string& name, int port) const;

  // Stops (SIGSTOP) or resumes (SIGCONT) cupsd: a print service that still takes connections but
  // answers nothing. freeze returns once the process has stopped: true when it has (false when
  // it did not stop within a generous bound); thaw is true when the signal was sent.
  bool freeze() const;
  bool thaw() const;
  // Whether cupsd is stopped (frozen) at this moment.
  bool stopped() const;

 private:
  PrivateCupsd() = default;

  std::filesystem::path folder_;
  std::string socket_;
  pid_t pid_ = -1;
};

}  // namespace zelkor::test_support

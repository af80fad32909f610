// Child processes of the window tests: a private Xvfb display (with a window manager when asked)
// and the real cashier program,
// each started with its own environment and ended by its own process id.
// Ownership: each object owns its child and ends it (SIGTERM, then SIGKILL) when destroyed.
// Thread contract: used from the test's thread only.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zelkor::app_test {

class ChildProcess {
 public:
  // Starts argv[0] (a path) with exactly `environment`; standard output and error go to the
  // files given (or are discarded).
  static std::optional<ChildProcess> start(const std::vector<std::string>& argv,
                                           const std::map<std::string, std::string>& environment,
                                           const std::filesystem::path& output,
                                           const std::filesystem::path& errors);
  ChildProcess(ChildProcess&& other) noexcept : pid_(other.pid_) { other.pid_ = -1; }
  ChildProcess& operator=(ChildProcess&&) = delete;
  ~ChildProcess();

  // Waits up to `limit` for the child to end; its exit status, or none when it did not end (or
  // ended by a signal). A child that does not end in time is killed.
  std::optional<int> wait_for_exit(std::chrono::seconds limit);
  // Whether the child has not ended yet; its status is left for wait_for_exit.
  bool running() const;
  pid_t pid() const { return pid_; }

 private:
  friend class PrivateDisplay;
  explicit ChildProcess(pid_t pid) : pid_(pid) {}
  pid_t pid_ = -1;
};

// A private X display served by Xvfb on a display number it picks itself.
class PrivateDisplay {
 public:
  // None (with the reason in `why`) when Xvfb is not installed or does not start.
  static std::optional<PrivateDisplay> start(std::string& why);
  PrivateDisplay(PrivateDisplay&&) = default;
  const std::string& name() const { return name_; }  // ":N"

  // Starts a window manager (openbox) on the display and waits until it manages the screen, so
  // that windows are framed, focused and maximised as on a desktop. False (with the reason in
  // `why`) when openbox is not installed or does not start; `folder` takes its files.
  bool start_window_manager(const std::filesystem::path& folder, std::string& why);

 private:
  PrivateDisplay(ChildProcess server, std::string name)
      : server_(std::move(server)), name_(std::move(name)) {}
  ChildProcess server_;
  std::string name_;
  std::optional<ChildProcess> window_manager_;  // ended before the server
};

// The whole text of a file; empty when it cannot be read.
std::string read_text_file(const std::filesystem::path& file);

}  // namespace zelkor::app_test

/*
 * Starts and ends the window tests' child processes with POSIX fork, exec and wait calls.
 * ChildProcess::start forks a child with an exact argument vector and environment, and the object
 * then owns that pid until wait_for_exit reaps it or the destructor terminates and reaps it.
 * PrivateDisplay::start runs Xvfb, reads the display number Xvfb picked from a pipe and owns Xvfb
 * through a ChildProcess. start_window_manager then runs openbox on that display and waits for a
 * marker file that openbox's start-up command creates.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

namespace zelkor::app_test {

std::optional<ChildProcess> ChildProcess::start(
    const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment,
    const std::filesystem::path& output, const std::filesystem::path& errors) {
  // Every buffer execve needs is built before fork, so the child makes only system calls before
  // exec; allocating in a forked child of a process with other threads can deadlock.
  std::vector<std::string> env_texts;
  for (const auto& [name, value] : environment) env_texts.push_back(name + "=" + value);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> env;
  for (auto& e : env_texts) env.push_back(e.data());
  env.push_back(nullptr);
  const std::string out = output.empty() ? "/dev/null" : output.string();
  const std::string err = errors.empty() ? "/dev/null" : errors.string();

  const pid_t pid = ::fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    // Output files are created owner-only and truncated; if one cannot be opened, the child keeps
    // the stream it inherited.
    const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out_fd >= 0) ::dup2(out_fd, 1);
    if (err_fd >= 0) ::dup2(err_fd, 2);
    ::setpgid(0, 0);
    ::execve(args[0], args.data(), env.data());
    ::_exit(127);
  }
  return ChildProcess(pid);
}

ChildProcess::~ChildProcess() {
  // pid_ is -1 once moved from or reaped by wait_for_exit, so nothing is signalled twice.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  // Fifty polls 20 ms apart give the child about one second after SIGTERM before SIGKILL and a
  // blocking wait.
  for (int i = 0; i < 50; ++i) {
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
}

bool ChildProcess::running() const {
  if (pid_ <= 0) return false;
  siginfo_t info{};
  // WNOWAIT: an ended child stays waitable, so wait_for_exit still reads its status.
  if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
    return false;
  }
  // si_pid stays 0 while the child has not changed state; a failed waitid counts as ended.
  return info.si_pid == 0;
}

std::optional<int> ChildProcess::wait_for_exit(std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (pid_ > 0) {
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // Reaped here, so the destructor leaves the pid alone; only a normal exit yields a status.
      pid_ = -1;
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      return std::nullopt;
    }
    if (std::chrono::steady_clock::now() > end) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

std::optional<PrivateDisplay> PrivateDisplay::start(std::string& why) {
  const char* program = "/usr/bin/Xvfb";
  if (::access(program, X_OK) != 0) {
    why = "Xvfb is not installed (/usr/bin/Xvfb)";
    return std::nullopt;
  }
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) {
    why = "no pipe";
    return std::nullopt;
  }
  const pid_t pid = ::fork();
  if (pid < 0) {
    why = "fork failed";
    return std::nullopt;
  }
  // Xvfb writes the display number it picks, then a newline, to the descriptor named by
  // -displayfd, here the pipe's write end moved to fd 3.
  if (pid == 0) {
    ::close(pipe_fds[0]);
    ::dup2(pipe_fds[1], 3);
    const int null_fd = ::open("/dev/null", O_WRONLY);
    ::dup2(null_fd, 1);
    ::dup2(null_fd, 2);
    ::setpgid(0, 0);
    ::execl(program, program, "-displayfd", "3", "-screen", "0", "1600x1000x24", "-nolisten", "tcp",
            "-noreset", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipe_fds[1]);
  // The parent has dropped its write end, so read sees end of file if Xvfb exits; owning the pid
  // at once means every failure return below ends Xvfb.
  ChildProcess server(pid);
  std::string number;
  pollfd waiting{pipe_fds[0], POLLIN, 0};
  // Reads one byte at a time, waiting at most 30 s for each, until newline, end of file or
  // silence; "42\n" gives ":42".
  while (::poll(&waiting, 1, 30000) > 0) {
    char c = 0;
    if (::read(pipe_fds[0], &c, 1) != 1 || c == '\n') break;
    number.push_back(c);
  }
  ::close(pipe_fds[0]);
  if (number.empty()) {
    why = "Xvfb did not announce a display";
    return std::nullopt;
  }
  return PrivateDisplay(std::move(server), ":" + number);
}

bool PrivateDisplay::start_window_manager(const std::filesystem::path& folder, std::string& why) {
  const char* program = "/usr/bin/openbox";
  if (::access(program, X_OK) != 0) {
    why = "openbox is not installed (/usr/bin/openbox)";
    return false;
  }
  std::filesystem::create_directories(folder / "home");
  const auto ready = folder / "window-manager-ready";
  std::error_code ignored;
  // A ready file left by an earlier run is removed first, so only this openbox's start-up command
  // can create it.
  std::filesystem::remove(ready, ignored);
  // openbox runs its start-up command once it has taken the screen.
  auto manager = ChildProcess::start(
      {program, "--sm-disable", "--startup", "/usr/bin/touch " + ready.string()},
      {{"DISPLAY", name_},
       {"HOME", (folder / "home").string()},
       {"XDG_CONFIG_HOME", (folder / "home").string()},
       {"PATH", "/usr/bin:/bin"}},
      folder / "window-manager.out", folder / "window-manager.err");
  if (!manager) {
    why = "openbox did not start";
    return false;
  }
  // Stored before waiting, so a manager that never takes the screen is still ended along with the
  // display.
  window_manager_.emplace(std::move(*manager));
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!std::filesystem::exists(ready)) {
    if (!window_manager_->running() || std::chrono::steady_clock::now() > limit) {
      why = "openbox did not take the screen: " + read_text_file(folder / "window-manager.err");
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::string read_text_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace zelkor::app_test

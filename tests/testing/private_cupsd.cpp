#include "testing/private_cupsd.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string_view>
#include <thread>

extern char** environ;

namespace zelkor::test_support {
namespace {

namespace fs = std::filesystem;

bool write_file(const fs::path& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  return static_cast<bool>(out);
}

bool socket_answers(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  path.copy(addr.sun_path, sizeof addr.sun_path - 1);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

// The configuration: a cupsd that allows every local operation without authentication,
// listening only on its unix socket and keeping its whole state inside `dir`.
bool write_configuration(const fs::path& dir, const std::string& socket,
                         const PrivateCupsdOptions& options) {
  const std::string history = options.keep_job_history ? "Yes" : "No";
  return write_file(dir / "cupsd.conf",
                    "Listen " + socket +
                        "\nLogLevel warn\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
                        "JobKillDelay 1\nPreserveJobHistory " +
                        history +
                        "\n<Policy default>\n  JobPrivateAccess all\n  JobPrivateValues none\n"
                        "  SubscriptionPrivateAccess all\n  SubscriptionPrivateValues none\n"
                        "  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n") &&
         write_file(dir / "cups-files.conf",
                    "ServerRoot " + dir.string() + "\nRequestRoot " + (dir / "spool").string() +
                        "\nCacheDir " + (dir / "cache").string() + "\nStateDir " +
                        (dir / "state").string() + "\nTempDir " + (dir / "tmp").string() +
                        "\nErrorLog " + (dir / "log/error_log").string() + "\nAccessLog " +
                        (dir / "log/access_log").string() + "\nPageLog " +
                        (dir / "log/page_log").string() + "\nSystemGroup root\n");
}

// Waits for a child, through interruptions; its wait status, or -1 when it cannot be waited for.
int wait_for(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) != pid) {
    if (errno != EINTR) return -1;
  }
  return status;
}

// Asks cupsd to end and waits for it; one that has not ended after a while (it can wait on a
// backend stuck on a printer the test has already closed) is killed, so a test program never
// hangs in its tear-down.
void stop(pid_t pid) {
  ::kill(pid, SIGCONT);
  ::kill(pid, SIGTERM);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < until) {
    int status = 0;
    const pid_t ended = ::waitpid(pid, &status, WNOHANG);
    if (ended == pid || (ended < 0 && errno != EINTR)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ::kill(pid, SIGKILL);
  wait_for(pid);
}

}  // namespace

bool PrivateCupsd::installed() { return ::access(kCupsd, X_OK) == 0; }

Expected<std::unique_ptr<PrivateCupsd>, std::string> PrivateCupsd::start(
    const fs::path& parent, PrivateCupsdOptions options) {
  if (!installed()) return fail(std::string("cupsd is not installed at ") + kCupsd);
  std::unique_ptr<PrivateCupsd> cupsd(new PrivateCupsd());
  std::error_code ec;
  fs::create_directories(parent, ec);
  std::string pattern = (parent / "cupsd-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    return fail(std::string("could not make a folder for the private cupsd"));
  }
  const fs::path dir(pattern);
  cupsd->folder_ = dir;
  for (const char* sub : {"spool", "spool/tmp", "cache", "state", "log", "tmp", "ppd"}) {
    fs::create_directories(dir / sub, ec);
  }
  // cupsd wants its folders readable by the user its backends run as.
  ::chmod(dir.c_str(), 0755);
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    ::chmod(entry.path().c_str(), 0755);
  }
  cupsd->socket_ = (dir / "cups.sock").string();
  if (!write_configuration(dir, cupsd->socket_, options)) {
    return fail(std::string("could not write the private cupsd configuration"));
  }

  const std::string conf = (dir / "cupsd.conf").string();
  const std::string files = (dir / "cups-files.conf").string();
  const std::string log = (dir / "log/cupsd.out").string();
  const pid_t parent_pid = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // SIGKILL rather than SIGTERM: a cupsd that a test froze would keep SIGTERM pending for ever.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent_pid) ::_exit(1);
    // A session (and process group) of its own, out of reach of the job-control signals meant for
    // the starter's group. Above all: when a test program's group is orphaned (the shell or CI
    // step that started it ends while it runs on) and a member is stopped, the kernel sends the
    // whole group SIGHUP and SIGCONT. A cupsd frozen in that group would be resumed mid-test and
    // take the hang-up as an order to reload: it closes its socket, resetting the connections
    // waiting on it, and prints sent before it has opened it again find no socket at all.
    ::setsid();
    // The starter may block signals for its own use (sigwait); cupsd receives them as usual.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out >= 0) {
      ::dup2(out, 1);
      ::dup2(out, 2);
    }
    ::execl(kCupsd, kCupsd, "-f", "-c", conf.c_str(), "-s", files.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (pid < 0) return fail(std::string("could not start cupsd"));
  cupsd->pid_ = pid;

  // Bounded generously for a busy machine; the child's early death ends the wait.
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (std::chrono::steady_clock::now() < until) {
    if (socket_answers(cupsd->socket_)) return cupsd;
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      cupsd->pid_ = -1;
      return fail("the private cupsd ended at start; see " + log);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return fail(std::string("the private cupsd did not open its socket"));
}

PrivateCupsd::~PrivateCupsd() {
  if (pid_ > 0) {
    stop(pid_);
  }
  std::error_code ec;
  if (!folder_.empty()) fs::remove_all(folder_, ec);
}

Expected<void, std::string> PrivateCupsd::run(const std::vector<std::string>& arguments) const {
  if (arguments.empty()) return fail(std::string("no program to run"));
  // Everything the child needs is made before it starts: the argument vector and the
  // environment with CUPS_SERVER replaced.
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const std::string server = "CUPS_SERVER=" + socket_;
  std::vector<char*> envp;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::string_view(*entry).rfind("CUPS_SERVER=", 0) != 0) envp.push_back(*entry);
  }
  envp.push_back(const_cast<char*>(server.c_str()));
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  const std::string& program = arguments.front();
  if (spawned != 0) return fail("could not start " + program + ": " + std::strerror(spawned));
  const int status = wait_for(pid);
  if (status < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return fail(program + " failed");
  }
  return {};
}

Expected<void, std::string> PrivateCupsd::add_raw_queue(const std::string& name, int port) const {
  auto added = run(
      {"/usr/sbin/lpadmin", "-p", name, "-E", "-v", "socket://127.0.0.1:" + std::to_string(port)});
  if (!added) return fail("lpadmin could not add the queue " + name);
  return {};
}

bool PrivateCupsd::stopped() const {
  if (pid_ <= 0) return false;
  // The state is the field after the parenthesised program name.
  std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
  std::string line;
  std::getline(stat, line);
  const auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'T';
}

bool PrivateCupsd::freeze() const {
  if (pid_ <= 0 || ::kill(pid_, SIGSTOP) != 0) return false;
  // The signal is only sent here; wait until the process has really stopped, so that no request
  // of the test is still answered. Bounded generously for a busy machine; a cupsd that has not
  // stopped by then is no frozen print service, and the test must not go on as if it were. It is
  // resumed again, so that a late stop does not outlast the failed freeze.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!stopped()) {
    if (std::chrono::steady_clock::now() >= until) {
      ::kill(pid_, SIGCONT);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

bool PrivateCupsd::thaw() const { return pid_ > 0 && ::kill(pid_, SIGCONT) == 0; }

}  // namespace zelkor::test_support

/*
 * Starts one private cupsd for the whole test program and gives tests access to it. A googletest
 * global environment, registered during static initialisation, makes a fresh folder with its own
 * configuration, forks and execs cupsd listening on a Unix socket inside that folder, waits for
 * the socket to accept connections and then exports CUPS_SERVER. All shared facts (socket path,
 * pid, folder and why the daemon is unavailable) live in one function-local State that the static
 * accessors read. freeze and thaw stop and resume that pid. TearDown resumes, terminates and reaps
 * it, then deletes the folder.
 */
#include "private_cupsd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace zelkor::test_support {
namespace {

namespace fs = std::filesystem;
// When this path is not executable, SetUp only marks the daemon as not installed and starts
// nothing.
constexpr const char* kCupsd = "/usr/sbin/cupsd";

// reason is cleared only once the socket answers, so an empty reason means ready. pid stays -1
// while no child is known to be running.
struct State {
  std::string reason = "the private cupsd was not started";
  bool not_installed = false;
  std::string folder;
  std::string socket;
  pid_t pid = -1;
};

// Built on first use, so callers in any translation unit get a constructed State whatever the
// order of static initialisation.
State& state() {
  static State s;
  return s;
}

// The stream state is checked after writing, so both a failed open and a failed write give false.
bool write_file(const fs::path& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  return static_cast<bool>(out);
}

// Tells whether something accepts connections on the socket. copy writes at most sizeof sun_path -
// 1 bytes, so the zeroed last byte still ends the path.
bool socket_answers(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  path.copy(addr.sun_path, sizeof addr.sun_path - 1);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

class CupsdEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override {
    State& s = state();
    // X_OK checks that the binary can be executed by this process, not just that it exists.
    if (::access(kCupsd, X_OK) != 0) {
      s.reason = "cupsd is not installed at /usr/sbin/cupsd; raw printing tests skipped";
      s.not_installed = true;
      return;
    }
    // ZELKOR_TEST_TMP chooses the parent folder, and the system temp folder is used otherwise. A
    // failure of create_directories is ignored here because mkdtemp reports it next.
    const char* base = std::getenv("ZELKOR_TEST_TMP");
    fs::path parent = base != nullptr ? fs::path(base) : fs::temp_directory_path();
    std::error_code ec;
    fs::create_directories(parent, ec);
    // mkdtemp fills the six X's in place and creates the folder, so pattern ends up holding the
    // real path.
    std::string pattern = (parent / "cupsd-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      s.reason = "could not make a folder for the private cupsd";
      return;
    }
    s.folder = pattern;
    const fs::path dir(s.folder);
    // These are the folders that the two configuration files point at.
    for (const char* sub : {"spool", "spool/tmp", "cache", "state", "log", "tmp", "ppd"}) {
      fs::create_directories(dir / sub, ec);
    }
    // cupsd wants its folders readable by the user the backends run as.
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      ::chmod(entry.path().c_str(), 0755);
    }
    ::chmod(s.folder.c_str(), 0755);
    s.socket = (dir / "cups.sock").string();
    // cupsd.conf listens only on the socket, with no web interface, browsing or authentication,
    // and lets any client see every job. cups-files.conf places every root, spool, cache, state,
    // temp and log path inside the folder.
    const bool written =
        write_file(dir / "cupsd.conf",
                   "Listen " + s.socket +
                       "\nLogLevel warn\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
                       "JobKillDelay 1\nPreserveJobHistory Yes\n"
                       "<Policy default>\n  JobPrivateAccess all\n  JobPrivateValues none\n"
                       "  SubscriptionPrivateAccess all\n  SubscriptionPrivateValues none\n"
                       "  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n") &&
        write_file(dir / "cups-files.conf",
                   "ServerRoot " + s.folder + "\nRequestRoot " + (dir / "spool").string() +
                       "\nCacheDir " + (dir / "cache").string() + "\nStateDir " +
                       (dir / "state").string() + "\nTempDir " + (dir / "tmp").string() +
                       "\nErrorLog " + (dir / "log/error_log").string() + "\nAccessLog " +
                       (dir / "log/access_log").string() + "\nPageLog " +
                       (dir / "log/page_log").string() + "\nSystemGroup root\n");
    if (!written) {
      s.reason = "could not write the private cupsd configuration";
      return;
    }
    const std::string conf = (dir / "cupsd.conf").string();
    const std::string files = (dir / "cups-files.conf").string();
    const std::string log = (dir / "log/cupsd.out").string();
    // Taken before fork so that the child can compare it with its own parent afterwards.
    const pid_t parent_pid = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
      // The child dies with the test process, whatever way that ends; SIGKILL, since a cupsd
      // that a test froze would keep SIGTERM pending for ever.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      // If the parent died before prctl took effect, no death signal will come, so the child
      // leaves at once instead of becoming an orphaned cupsd.
      if (::getppid() != parent_pid) ::_exit(1);
      // cupsd's stdout and stderr go to log/cupsd.out. If the file cannot be opened, the inherited
      // streams are kept.
      const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out >= 0) {
        ::dup2(out, 1);
        ::dup2(out, 2);
      }
      ::execl(kCupsd, kCupsd, "-f", "-c", conf.c_str(), "-s", files.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // fork failed, so there is no child and pid is not recorded.
    if (pid < 0) {
      s.reason = "could not start cupsd";
      return;
    }
    s.pid = pid;
    // Wait for the socket to answer (bounded; the child's early death ends the wait).
    for (int i = 0; i < 300; ++i) {
      // 300 tries at 50 ms each give the daemon about 15 s to open its socket.
      if (socket_answers(s.socket)) {
        ::setenv("CUPS_SERVER", s.socket.c_str(), 1);
        // The cleared reason is what tells PrivateCupsd users that the daemon is usable.
        s.reason.clear();
        return;
      }
      int status = 0;
      // WNOHANG reaps a child that has already exited without blocking a child that is still
      // running, and the pid is dropped so TearDown does not signal it.
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        s.pid = -1;
        s.reason = "the private cupsd ended at start; see " + log;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // pid stays set here, so TearDown still stops a daemon that never opened its socket.
    s.reason = "the private cupsd did not open its socket";
  }

  // The daemon is continued first so that a frozen cupsd can act on SIGTERM, and waitpid then
  // blocks until it has exited.
  void TearDown() override {
    State& s = state();
    if (s.pid > 0) {
      ::kill(s.pid, SIGCONT);
      ::kill(s.pid, SIGTERM);
      int status = 0;
      ::waitpid(s.pid, &status, 0);
      s.pid = -1;
    }
    if (!s.folder.empty()) {
      std::error_code ec;
      fs::remove_all(s.folder, ec);
    }
  }
};

// googletest takes ownership of the environment and runs its SetUp before the first test and its
// TearDown after the last.
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new CupsdEnvironment);

}  // namespace

// Empty when the daemon answered, otherwise the text a test can show when it skips.
const std::string& PrivateCupsd::unavailable_reason() { return state().reason; }
const std::string& PrivateCupsd::socket_path() { return state().socket; }
bool PrivateCupsd::not_installed() { return state().not_installed; }

// Runs the command through the shell with CUPS_SERVER pointing at the private socket and discards
// its output. Only an exit status of 0 counts as success.
bool PrivateCupsd::run(const std::string& command_line) {
  const std::string full =
      "CUPS_SERVER='" + state().socket + "' " + command_line + " >/dev/null 2>&1";
  return std::system(full.c_str()) == 0;
}

bool PrivateCupsd::add_raw_queue(const std::string& name, int port) {
  return run("/usr/sbin/lpadmin -p '" + name +
             "' -E -v socket://127.0.0.1:" + std::to_string(port));
}

// Returns false when no daemon runs or SIGSTOP could not be sent. Otherwise it polls /proc until
// the process shows as stopped.
bool PrivateCupsd::freeze() {
  const pid_t pid = state().pid;
  if (pid <= 0 || ::kill(pid, SIGSTOP) != 0) return false;
  // The signal is only sent here; wait until the process has really stopped, so that no
  // request of the test is still answered (bounded, in case /proc says otherwise).
  const std::string stat_path = "/proc/" + std::to_string(pid) + "/stat";
  // 500 polls at 10 ms each wait for about 5 s.
  for (int i = 0; i < 500; ++i) {
    std::ifstream stat(stat_path);
    std::string line;
    std::getline(stat, line);
    // The state letter follows ") " after the command name, and rfind is used because the name
    // itself may contain ')'. For "1234 (cupsd) T 1 ...", close is 11 and line[13] is 'T'.
    const auto close = line.rfind(')');
    if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'T') {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // When the 5 s run out, the stop is taken as done without a 'T' having been seen.
  return true;
}

// Sends SIGCONT, and gives false when no daemon is running or the signal fails.
bool PrivateCupsd::thaw() { return state().pid > 0 && ::kill(state().pid, SIGCONT) == 0; }

}  // namespace zelkor::test_support

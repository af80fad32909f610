/*
 * Starts and stops a throwaway cupsd for test programs. start checks for the cupsd binary and
 * makes a temporary folder with the subfolders the configuration points to. It writes cupsd.conf
 * and cups-files.conf so that every path stays inside that folder. It then forks cupsd in the
 * foreground, with its output going to log/cupsd.out, and waits for the unix socket to accept a
 * connection. add_raw_queue runs lpadmin against that socket through CUPS_SERVER. The destructor
 * sends SIGTERM, reaps the child and removes the folder. A service that fails partway through
 * start is destroyed the same way, which clears its folder and any cupsd it started.
 */
#include "private_print_service.h"

#include <fcntl.h>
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
constexpr const char* kCupsd = "/usr/sbin/cupsd";
constexpr const char* kLpadmin = "/usr/sbin/lpadmin";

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
  // The path is cut to fit sun_path. Its last byte stays as the terminating zero from the zeroed
  // struct.
  path.copy(addr.sun_path, sizeof addr.sun_path - 1);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

// A cupsd that allows every local operation without authentication, listening only on its
// unix socket, keeping its whole state inside `dir`.
bool write_configuration(const fs::path& dir, const std::string& socket) {
  const std::string folder = dir.string();
  return write_file(dir / "cupsd.conf",
                    "Listen " + socket +
                        "\nLogLevel warn\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
                        "JobKillDelay 1\nPreserveJobHistory No\n"
                        "<Policy default>\n  JobPrivateAccess all\n  JobPrivateValues none\n"
                        "  SubscriptionPrivateAccess all\n  SubscriptionPrivateValues none\n"
                        "  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n") &&
         write_file(dir / "cups-files.conf",
                    "ServerRoot " + folder + "\nRequestRoot " + (dir / "spool").string() +
                        "\nCacheDir " + (dir / "cache").string() + "\nStateDir " +
                        (dir / "state").string() + "\nTempDir " + (dir / "tmp").string() +
                        "\nErrorLog " + (dir / "log/error_log").string() + "\nAccessLog " +
                        (dir / "log/access_log").string() + "\nPageLog " +
                        (dir / "log/page_log").string() + "\nSystemGroup root\n");
}

}  // namespace

Expected<std::unique_ptr<PrivatePrintService>, std::string> PrivatePrintService::start(
    const std::string& parent) {
  if (::access(kCupsd, X_OK) != 0) {
    return fail(std::string("cupsd is not installed at ") + kCupsd);
  }
  std::unique_ptr<PrivatePrintService> service(new PrivatePrintService());
  std::error_code ec;
  fs::create_directories(parent, ec);
  std::string pattern = (fs::path(parent) / "test-printer-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    return fail(std::string("could not make a folder for the private cupsd"));
  }
  service->folder_ = pattern;
  const fs::path dir(pattern);
  // The folders that cups-files.conf names are made before cupsd starts.
  for (const char* sub : {"spool", "spool/tmp", "cache", "state", "log", "tmp", "ppd"}) {
    fs::create_directories(dir / sub, ec);
  }
  // cupsd wants its folders readable by the user its backends run as.
  ::chmod(pattern.c_str(), 0755);
  // This walk runs before any file is written, so it only touches the new folders.
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    ::chmod(entry.path().c_str(), 0755);
  }
  service->socket_ = (dir / "cups.sock").string();
  if (!write_configuration(dir, service->socket_)) {
    return fail(std::string("could not write the private cupsd configuration"));
  }

  const std::string conf = (dir / "cupsd.conf").string();
  const std::string files = (dir / "cups-files.conf").string();
  const std::string log = (dir / "log/cupsd.out").string();
  // The parent's pid is read before fork so the child can tell if the parent died before
  // PR_SET_PDEATHSIG took effect.
  const pid_t parent_pid = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // SIGKILL rather than SIGTERM: the child must not outlive a test program that was killed.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent ended between fork and prctl, the death signal would never arrive, so the
    // child quits rather than run cupsd with no parent.
    if (::getppid() != parent_pid) ::_exit(1);
    // The parent blocks its stop signals for sigwait; cupsd must receive them as usual.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // cupsd's output goes to the log named in start's failure message. O_CLOEXEC closes the extra
    // descriptor at exec, while the dup2 copies stay open.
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
  service->pid_ = pid;

  // Up to 300 tries 50 ms apart, about 15 seconds. Success means the socket accepts a connection,
  // not just that the file exists.
  for (int i = 0; i < 300; ++i) {
    if (socket_answers(service->socket_)) return service;
    int status = 0;
    // A child that already exited is reaped here. Clearing pid_ keeps the destructor from
    // signalling or waiting on a pid that is gone.
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      service->pid_ = -1;
      return fail("the private cupsd ended at start; see " + log);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return fail(std::string("the private cupsd did not open its socket"));
}

PrivatePrintService::~PrivatePrintService() {
  // SIGTERM is followed by a blocking waitpid, so the folder is removed only after cupsd has
  // stopped using it.
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  if (!folder_.empty()) {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
}

Expected<void, std::string> PrivatePrintService::add_raw_queue(const std::string& name,
                                                               int port) const {
  const pid_t pid = ::fork();
  // The child points lpadmin at this cupsd through CUPS_SERVER and sends its output to /dev/null.
  if (pid == 0) {
    ::setenv("CUPS_SERVER", socket_.c_str(), 1);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      ::dup2(null, 1);
      ::dup2(null, 2);
    }
    const std::string device = "socket://127.0.0.1:" + std::to_string(port);
    ::execl(kLpadmin, kLpadmin, "-p", name.c_str(), "-E", "-v", device.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (pid < 0) return fail(std::string("could not start lpadmin"));
  int status = 0;
  // Any exit other than a normal status 0 is reported as a failure to add the queue, including 127
  // from a failed exec.
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return fail("lpadmin could not add the queue " + name);
  }
  return {};
}

}  // namespace zelkor::test_support

/*
 * SpawnLauncher turns the argument vector into a null-terminated char* array and starts it with
 * posix_spawnp and the current environment. In detach mode a detached thread reaps the child; in
 * wait mode the call waits and maps the exit status to an error. XdgFolderOpener makes the folder
 * absolute and hands the program and path as two arguments.
 */
#include "platform/folder_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

extern char** environ;

namespace zelkor {
namespace {

pid_t wait_for(pid_t pid, int* status) {
  pid_t done;
  do {
    done = ::waitpid(pid, status, 0);
  } while (done < 0 && errno == EINTR);
  return done;
}

}  // namespace

ProcessLauncher::~ProcessLauncher() = default;
FolderOpener::~FolderOpener() = default;

Expected<void, std::string> SpawnLauncher::launch(const std::vector<std::string>& argv) {
  // An empty vector or program name is refused with EINVAL's text before anything is spawned.
  if (argv.empty() || argv.front().empty()) return fail(std::string(std::strerror(EINVAL)));
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // posix_spawnp takes non-const pointers; the strings in argv stay alive for the whole call.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  pid_t pid = 0;
  const int rc = ::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
  // posix_spawnp returns its error number rather than setting errno.
  if (rc != 0) return fail(std::string(std::strerror(rc)));

  if (mode_ == Mode::detach) {
    // The thread holds only the pid, and the reap result is ignored.
    std::thread([pid] {
      int status = 0;
      wait_for(pid, &status);
    }).detach();
    return {};
  }
  int status = 0;
  if (wait_for(pid, &status) < 0) return fail(std::string(std::strerror(errno)));
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  if (WIFEXITED(status)) {
    // posix_spawnp reports a program it could not run as exit status 127 of the child.
    return fail(argv.front() + " exited with status " + std::to_string(WEXITSTATUS(status)));
  }
  return fail(argv.front() + " ended abnormally");
}

Expected<void, std::string> XdgFolderOpener::open_folder(const std::filesystem::path& folder) {
  // An absolute path always starts with "/", so it can never be taken for an option.
  std::error_code error;
  // A relative folder is resolved against the current working folder.
  std::filesystem::path absolute = std::filesystem::absolute(folder, error);
  if (error) return fail(error.message());
  return launcher_.launch({program_, absolute.string()});
}

}  // namespace zelkor

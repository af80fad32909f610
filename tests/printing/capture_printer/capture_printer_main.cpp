// zelkor-test-printer: a receipt printer for end-to-end print tests. Starts a private cupsd with
// one raw queue whose device is a capture listener on 127.0.0.1, prints
//   CUPS_SERVER=<socket path>
//   queue <name>
//   jobs <folder>
// on standard output, then writes the bytes of every job the queue delivers to the folder, one
// file per job (job-0001.bin, job-0002.bin, ...), until SIGINT or SIGTERM. A job file appears
// whole: it is written under a temporary name and renamed. A program started with CUPS_SERVER
// set to the printed value prints to the queue as to any CUPS printer.
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "testing/private_cupsd.h"
#include "testing/raw_socket_printer.h"

namespace {

namespace fs = std::filesystem;
using zelkor::test_support::PrivateCupsd;
using zelkor::test_support::PrivateCupsdOptions;
using zelkor::test_support::RawSocketPrinter;

void usage() { std::fputs("usage: zelkor-test-printer [--jobs DIR] [--queue NAME]\n", stderr); }

bool write_job(const fs::path& folder, int number, const std::vector<std::uint8_t>& bytes) {
  char name[32];
  std::snprintf(name, sizeof name, "job-%04d.bin", number);
  const fs::path final_path = folder / name;
  const fs::path partial = folder / (std::string(name) + ".part");
  {
    std::ofstream out(partial, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) return false;
  }
  std::error_code ec;
  fs::rename(partial, final_path, ec);
  return !ec;
}

int run(int argc, char** argv) {
  std::string jobs;
  std::string queue = "zelkor-test";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--jobs" && i + 1 < argc) {
      jobs = argv[++i];
    } else if (arg == "--queue" && i + 1 < argc) {
      queue = argv[++i];
    } else {
      usage();
      return 2;
    }
  }

  // Block the stop signals before any thread starts: only sigwait below receives them.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  const char* tmp = std::getenv("TMPDIR");
  const std::string parent = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
  std::error_code ec;
  if (jobs.empty()) {
    std::string pattern = parent + "/zelkor-test-jobs-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::fputs("zelkor-test-printer: could not make a jobs folder\n", stderr);
      return 1;
    }
    jobs = pattern;
  }
  fs::create_directories(jobs, ec);
  if (!fs::is_directory(jobs)) {
    std::fprintf(stderr, "zelkor-test-printer: %s is not a folder\n", jobs.c_str());
    return 1;
  }

  RawSocketPrinter printer;
  if (printer.port() == 0) {
    std::fputs("zelkor-test-printer: could not listen on 127.0.0.1\n", stderr);
    return 1;
  }
  // The queue's jobs are taken as they come; finished ones need not stay listed.
  PrivateCupsdOptions options;
  options.keep_job_history = false;
  auto cupsd = PrivateCupsd::start(parent, options);
  if (!cupsd) {
    std::fprintf(stderr, "zelkor-test-printer: %s\n", cupsd.error().c_str());
    return 1;
  }
  if (auto added = (*cupsd)->add_raw_queue(queue, printer.port()); !added) {
    std::fprintf(stderr, "zelkor-test-printer: %s\n", added.error().c_str());
    return 1;
  }

  std::printf("CUPS_SERVER=%s\n", (*cupsd)->socket_path().c_str());
  std::printf("queue %s\n", queue.c_str());
  std::printf("jobs %s\n", fs::absolute(jobs).c_str());
  std::fflush(stdout);

  std::atomic<bool> stopping{false};
  std::thread writer([&] {
    int number = 0;
    while (!stopping.load()) {
      auto document = printer.next_document(std::chrono::seconds(1));
      if (!document) continue;
      if (!write_job(jobs, ++number, *document)) {
        std::fprintf(stderr, "zelkor-test-printer: could not write job %d\n", number);
      }
    }
  });

  int received = 0;
  sigwait(&stop_signals, &received);
  stopping.store(true);
  writer.join();
  std::fprintf(stderr, "zelkor-test-printer: stopping on %s\n",
               received == SIGINT ? "SIGINT" : "SIGTERM");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "zelkor-test-printer: %s\n", error.what());
    return 1;
  }
}

/*
 * Starts and stops the local print server and the cloud print worker. A shared ServerSlot owns the
 * server and its failure line under its own mutex; start makes the first server start, hands the
 * status a retry closure holding the slot, then spawns the worker, whose pauses wait on the
 * threads' condition variable. stop() removes the retry, wakes and joins the worker, then stops
 * the server.
 */
#include "app/print_threads.h"

#include <iostream>
#include <system_error>
#include <utility>

#include "cloud_print/cloud_print_worker.h"
#include "printing/cups_raw_printer.h"
#include "printing/print_settings_storage.h"

namespace zelkor {

// The local print server's place: its first start, a start again on another port after a failed
// bind, and its stop. The server is started and stopped outside the lock; a start that finds the
// place taken or stopping meanwhile stops the server it made.
struct PrintThreads::ServerSlot {
  std::shared_ptr<PrintSettingsSource> settings;
  std::shared_ptr<RawPrinter> printer;
  LocalPrintServerOptions options;
  std::function<void(std::string_view)> log;
  std::shared_ptr<PrintServerStatus> status;

  mutable std::mutex mutex;
  std::unique_ptr<LocalPrintServer> server;  // guarded by mutex
  std::optional<std::string> failure;        // guarded by mutex
  bool stopping = false;                     // guarded by mutex

  void start(std::uint16_t port) {
    auto started = LocalPrintServer::start(port, settings, printer, options);
    // A server that starts while another already runs, or after stop() has begun, is set aside
    // here and stopped outside the lock.
    std::unique_ptr<LocalPrintServer> unused;
    bool serving = false;
    {
      std::lock_guard lock(mutex);
      if (!started) {
        if (!server) failure = started.error();
      } else if (stopping || server) {
        unused = std::move(*started);
      } else {
        server = std::move(*started);
        failure.reset();
        serving = true;
      }
    }
    if (unused) unused->stop();
    if (!started) {
      log(started.error());
      if (status) status->note_failure(PrintServerFailure{port, started.error()});
    } else if (serving && status) {
      status->note_serving();
    }
  }

  // A start on `port`, only while no server runs and the threads have not stopped.
  void retry(std::uint16_t port) {
    {
      std::lock_guard lock(mutex);
      // Only a quick refusal: start() checks again under the lock, since another start may take
      // the place in between.
      if (server || stopping) return;
    }
    start(port);
  }

  void stop() {
    std::unique_ptr<LocalPrintServer> running;
    {
      std::lock_guard lock(mutex);
      // Setting the flag while taking the server makes any start still under way stop the server
      // it made.
      stopping = true;
      running = std::move(server);
    }
    if (running) running->stop();
  }
};

Expected<std::unique_ptr<PrintThreads>, std::string> PrintThreads::start(
    std::shared_ptr<Storage> store, PrintThreadsOptions options) {
  std::unique_ptr<PrintThreads> threads(new PrintThreads());
  std::shared_ptr<RawPrinter> printer =
      options.printer ? options.printer : std::make_shared<CupsRawPrinter>();
  std::function<void(std::string_view)> log = options.log;
  if (!log) log = [](std::string_view line) { std::cerr << line << '\n'; };

  auto settings = std::make_shared<StoragePrintSettingsSource>(store);
  std::uint16_t port = 0;
  // An explicit port wins; otherwise the stored settings' port, or the defaults' port when the
  // load fails.
  if (options.port) {
    port = *options.port;
  } else {
    auto loaded = settings->load();
    port = (loaded ? *loaded : default_print_settings()).local_print_port;
  }
  try {
    auto slot = std::make_shared<ServerSlot>();
    slot->settings = settings;
    slot->printer = printer;
    slot->options.log = log;
    slot->log = log;
    slot->status = options.status;
    threads->server_ = slot;
    threads->status_ = options.status;
    slot->start(port);
    if (options.status) {
      // The closure holds the slot by shared pointer, so the slot stays alive as long as the
      // status keeps the retry.
      options.status->set_retry([slot](std::uint16_t again) { slot->retry(again); });
    }
    PrintThreads* self = threads.get();
    // The worker captures the raw self pointer; stop(), which the destructor also runs, joins it
    // before the object ends.
    threads->cloud_worker_ = std::thread(
        [self, base = std::move(options.api_base), store = std::move(store), printer, log] {
          run_cloud_print_worker(
              base, store, printer,
              [self](std::chrono::seconds pause) { return self->pause(pause); }, log);
        });
  } catch (const std::system_error& spawn) {
    return fail(spawn.code().message());
  }
  return threads;
}

PrintThreads::~PrintThreads() { stop(); }

void PrintThreads::stop() {
  // The retry goes first, so a saved port cannot start a server after the slot stops; the slot's
  // own stopping flag refuses any retry already past this point.
  if (status_) status_->set_retry({});
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (cloud_worker_.joinable()) cloud_worker_.join();
  if (server_) server_->stop();
}

bool PrintThreads::pause(std::chrono::seconds length) {
  std::unique_lock lock(mutex_);
  // Returns as soon as stop() sets the flag and notifies; the predicate absorbs spurious wakes,
  // and false tells the worker to end.
  wake_.wait_for(lock, length, [this] { return stopping_; });
  return !stopping_;
}

std::optional<std::string> PrintThreads::server_failure() const {
  if (!server_) return std::nullopt;
  std::lock_guard lock(server_->mutex);
  return server_->failure;
}

std::optional<std::uint16_t> PrintThreads::server_port() const {
  if (!server_) return std::nullopt;
  std::lock_guard lock(server_->mutex);
  if (!server_->server) return std::nullopt;
  return server_->server->port();
}

}  // namespace zelkor

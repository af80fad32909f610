#include "app/print_threads.h"

#include <iostream>
#include <system_error>
#include <utility>

#include "cloud_print/cloud_print_worker.h"
#include "printing/cups_raw_printer.h"
#include "printing/print_settings_storage.h"

namespace zelkor {

Expected<std::unique_ptr<PrintThreads>, std::string> PrintThreads::start(
    std::shared_ptr<Storage> store, PrintThreadsOptions options) {
  std::unique_ptr<PrintThreads> threads(new PrintThreads());
  std::shared_ptr<RawPrinter> printer =
      options.printer ? options.printer : std::make_shared<CupsRawPrinter>();
  std::function<void(std::string_view)> log = options.log;
  if (!log) log = [](std::string_view line) { std::cerr << line << '\n'; };

  auto settings = std::make_shared<StoragePrintSettingsSource>(store);
  std::uint16_t port = 0;
  if (options.port) {
    port = *options.port;
  } else {
    auto loaded = settings->load();
    port = (loaded ? *loaded : default_print_settings()).local_print_port;
  }
  try {
    LocalPrintServerOptions server_options;
    server_options.log = log;
    auto server = LocalPrintServer::start(port, settings, printer, server_options);
    if (server) {
      threads->server_port_ = (*server)->port();
      threads->server_ = std::move(*server);
    } else {
      log(server.error());
      threads->server_failure_ = std::move(server.error());
    }
    PrintThreads* self = threads.get();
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
  wake_.wait_for(lock, length, [this] { return stopping_; });
  return !stopping_;
}

std::optional<std::string> PrintThreads::server_failure() const { return server_failure_; }

std::optional<std::uint16_t> PrintThreads::server_port() const { return server_port_; }

}  // namespace zelkor

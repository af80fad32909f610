// Requests per second of the local print server on loopback. The benchmark's threads are the
// clients (one connection per request, as browsers and other programs use it); the server runs
// its own accept and connection threads; prints go to a printer that only counts bytes.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>

#include "print_server/local_print_server.h"

namespace {

using namespace zelkor;

constexpr const char* kToken = "bench-token";

class CountingPrinter final : public RawPrinter {
 public:
  Result<void> print_parts(std::string_view, std::span<const ByteView> parts) override {
    for (const ByteView part : parts) bytes_ += part.size();
    return {};
  }
  PrinterList enumerate_printers() override { return {}; }

 private:
  std::atomic<std::uint64_t> bytes_{0};
};

class FixedSettings final : public PrintSettingsSource {
 public:
  Result<PrintSettings> load() override {
    PrintSettings s;
    s.local_print_token = kToken;
    return s;
  }
};

LocalPrintServer& server() {
  static std::unique_ptr<LocalPrintServer> instance = [] {
    LocalPrintServerOptions options;
    options.max_connections = 1024;
    auto started = LocalPrintServer::start(0, std::make_shared<FixedSettings>(),
                                           std::make_shared<CountingPrinter>(), options);
    if (!started) std::abort();
    return std::move(*started);
  }();
  return *instance;
}

// One connection: send the request whole, read the answer to the end. True on a 200.
bool round_trip(std::uint16_t port, const std::string& request) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  // Reset on close, so a long run does not fill the port range with closed connections.
  const linger hard_close{1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard_close, sizeof hard_close);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  std::string_view rest = request;
  while (ok && !rest.empty()) {
    const ssize_t sent = ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
    ok = sent > 0;
    if (ok) rest.remove_prefix(static_cast<std::size_t>(sent));
  }
  char buffer[4096];
  std::string head;
  for (ssize_t got; ok && (got = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) {
    if (head.size() < 12) head.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return ok && head.rfind("HTTP/1.1 200", 0) == 0;
}

void BM_Health(benchmark::State& state) {
  const std::uint16_t port = server().port();
  const std::string request = "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  for (auto _ : state) {
    if (!round_trip(port, request)) state.SkipWithError("health request failed");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Health)->UseRealTime()->Threads(1)->Threads(4);

void BM_Print100KiB(benchmark::State& state) {
  const std::uint16_t port = server().port();
  const std::string body(100 * 1024, '\x1b');
  const std::string request =
      "POST /print HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Pos-Token: " + std::string(kToken) +
      "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  for (auto _ : state) {
    if (!round_trip(port, request)) state.SkipWithError("print request failed");
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(body.size()));
}
BENCHMARK(BM_Print100KiB)->UseRealTime()->Threads(1)->Threads(4);

}  // namespace

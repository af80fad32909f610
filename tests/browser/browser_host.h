// BrowserHost: a test tool that serves the front end over HTTP on 127.0.0.1 the way the desktop
// shell serves it in the window (same files, same fallbacks, same content security policy on the
// page) and carries the page's command calls to a command handler, so that the front end can be
// driven in a headless Chromium. It is not part of the cashier program.
//
// Routes: GET or HEAD of any path answers from the asset server (the embedded table or a built
// folder read from disk); "POST /__command" with the body {"name": text, "args": object}
// answers {"ok": true, "value": answer} or {"ok": false, "error": error object or text}.
// Command calls are accepted only from the host's own origin and handed to the handler as they
// arrive; the handler orders them itself (the host's program runs them on the program's lanes). A
// body above kMaxBody is refused with 413.
//
// Ownership: the host owns its listening socket and its threads; stop() (also run by the
// destructor) closes the socket, wakes and joins every thread.
// Thread contract: the handler runs on connection threads, several at once. port(), origin()
// and stop() may be called from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "app/assets/asset_table.h"
#include "core/result.h"

namespace zelkor::browser_test {

// The answer of one command call: resolved or rejected with a JSON text.
struct HostAnswer {
  bool resolved = false;
  std::string json;
};

// The call name under which the page's script interface asks for the application version
// (no native command has this name).
inline constexpr std::string_view kVersionCall = "__version";

// Answers one GET path with the file that serves it, after the page's fallbacks.
using AssetServer = std::function<Result<ServedAsset>(std::string_view request_path)>;

// Runs one command; none when the name is not a command.
using HostCommandHandler =
    std::function<std::optional<HostAnswer>(std::string_view name, nlohmann::json args)>;

class BrowserHost {
 public:
  static constexpr std::string_view kCommandPath = "/__command";
  // The largest command body. The largest call the page makes is print_raster: an 80 mm head
  // is 72 bytes wide and the height travels as 16 bits, so a raster holds at most
  // 72 x 65535 bytes (4.5 MiB, under the native 8 MiB raster cap); as a JSON array of numbers
  // each byte takes up to four characters ("255,"), about 18 MiB. 24 MiB leaves room for the
  // other arguments and the envelope.
  static constexpr std::size_t kMaxBody = 24 * 1024 * 1024;

  // Binds 127.0.0.1:port (0 picks a free port). `policy_for_origin` gives the page's content
  // security policy for the host's origin ("http://127.0.0.1:<port>").
  static Expected<std::unique_ptr<BrowserHost>, std::string> start(
      std::uint16_t port, AssetServer assets,
      std::function<std::string(std::string_view origin)> policy_for_origin,
      HostCommandHandler handler);
  ~BrowserHost();
  BrowserHost(const BrowserHost&) = delete;
  BrowserHost& operator=(const BrowserHost&) = delete;

  std::uint16_t port() const { return port_; }
  const std::string& origin() const { return origin_; }
  const std::string& policy() const { return policy_; }
  void stop();

 private:
  struct Connection {
    int fd = -1;
    std::thread thread;
  };

  BrowserHost(int listen_fd, int wake_read, int wake_write, std::uint16_t port, AssetServer assets,
              std::string policy, HostCommandHandler handler);
  void accept_loop();
  void serve(int fd);
  std::string answer(const std::string& method, std::string_view path,
                     std::optional<std::string> origin, const std::string& body);
  std::string answer_command(std::optional<std::string> origin, const std::string& body);

  const int listen_fd_;
  const int wake_read_;
  const int wake_write_;
  const std::uint16_t port_;
  const std::string origin_;
  const AssetServer assets_;
  const std::string policy_;
  const HostCommandHandler handler_;
  std::thread accept_thread_;
  std::mutex stop_once_;  // serialises stop() callers

  std::mutex mutex_;
  bool stopping_ = false;              // guarded by mutex_
  std::list<Connection> connections_;  // guarded by mutex_
};

// The HTTP answer text: status line, the given headers, Content-Length, "Connection: close".
std::string http_answer(int status, std::string_view content_type, std::string_view body,
                        std::string_view extra_headers = {});

}  // namespace zelkor::browser_test

#include "browser_host.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

#include "http_message.h"

namespace zelkor::browser_test {
namespace {

// The cap on buffered request-head bytes. serve drops a connection that exceeds it before sending
// a blank line.
constexpr std::size_t kMaxHead = 64 * 1024;

bool send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL keeps a peer that has closed from raising SIGPIPE. Partial sends loop by
    // trimming the part already sent, and EINTR retries.
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// Appends the result of one successful recv. It returns false on an error or an orderly close,
// when recv returns 0.
bool receive_some(int fd, std::string& buffer) {
  char chunk[16 * 1024];
  for (;;) {
    const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    buffer.append(chunk, static_cast<std::size_t>(got));
    return true;
  }
}

// Reads and discards what the client still sends after a refusal, so that closing the socket
// does not reset the connection before the client has read the answer. Bounded by a receive
// time-out and a byte budget; stop() cuts it short by shutting the socket down.
void drain(int fd) {
  const timeval wait{2, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  char chunk[16 * 1024];
  std::size_t budget = 64 * 1024 * 1024;
  for (;;) {
    const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
    // Ends on time-out, close or error (got <= 0), or once the next chunk would use up the
    // remaining budget.
    if (got <= 0 || static_cast<std::size_t>(got) >= budget) return;
    budget -= static_cast<std::size_t>(got);
  }
}

std::string errno_text(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

std::string json_answer(int status, const nlohmann::json& value) {
  // The replace handler substitutes invalid UTF-8 in strings instead of throwing while dumping.
  return http_answer(status, "application/json",
                     value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace

std::string http_answer(int status, std::string_view content_type, std::string_view body,
                        std::string_view extra_headers) {
  // Every answer carries Content-Length and Connection: close. Each extra header must end in CRLF,
  // because the fixed Connection line follows it directly.
  std::string out = "HTTP/1.1 " + std::to_string(status) + " " +
                    std::string(test_support::reason_phrase(status)) + "\r\n";
  out += "Content-Type: ";
  out += content_type;
  out += "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
  out += "Cache-Control: no-store\r\n";
  out += extra_headers;
  out += "Connection: close\r\n\r\n";
  out += body;
  return out;
}

Expected<std::unique_ptr<BrowserHost>, std::string> BrowserHost::start(
    std::uint16_t port, AssetServer assets,
    std::function<std::string(std::string_view origin)> policy_for_origin,
    HostCommandHandler handler) {
  // Ignores SIGPIPE process-wide, a second guard alongside MSG_NOSIGNAL.
  std::signal(SIGPIPE, SIG_IGN);
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return fail(errno_text("socket"));
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 64) != 0) {
    const std::string error = errno_text("bind");
    ::close(fd);
    return fail(error);
  }
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  // A self-pipe: stop writes a byte to make the read end readable, which wakes accept_loop's poll.
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC) != 0) {
    const std::string error = errno_text("pipe");
    ::close(fd);
    return fail(error);
  }
  const std::uint16_t bound = ntohs(address.sin_port);
  // The origin is built here so the policy callback can embed it. The constructor builds origin_
  // the same way, and answer_command compares the Origin header against it.
  const std::string origin = "http://127.0.0.1:" + std::to_string(bound);
  std::unique_ptr<BrowserHost> host(new BrowserHost(fd, wake[0], wake[1], bound, std::move(assets),
                                                    policy_for_origin(origin), std::move(handler)));
  // The thread holds a raw pointer. The destructor's stop joins the thread before the object goes
  // away.
  host->accept_thread_ = std::thread([raw = host.get()] { raw->accept_loop(); });
  return host;
}

BrowserHost::BrowserHost(int listen_fd, int wake_read, int wake_write, std::uint16_t port,
                         AssetServer assets, std::string policy, HostCommandHandler handler)
    : listen_fd_(listen_fd),
      wake_read_(wake_read),
      wake_write_(wake_write),
      port_(port),
      origin_("http://127.0.0.1:" + std::to_string(port)),
      assets_(std::move(assets)),
      policy_(std::move(policy)),
      handler_(std::move(handler)) {}

BrowserHost::~BrowserHost() {
  // stop joins all threads before the descriptors they use are closed.
  stop();
  ::close(listen_fd_);
  ::close(wake_read_);
  ::close(wake_write_);
}

void BrowserHost::stop() {
  // stop_once_ makes a concurrent second caller wait until the first has joined everything. The
  // stopping_ flag then makes later calls return at once.
  std::lock_guard once(stop_once_);
  std::list<Connection> connections;
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    stopping_ = true;
    // Shutting sockets down unblocks recv in serve and drain. The list is moved out under the lock
    // so the joins below run without holding mutex_, which accept_loop needs.
    for (Connection& c : connections_) ::shutdown(c.fd, SHUT_RDWR);
    connections.splice(connections.end(), connections_);
  }
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(wake_write_, &byte, 1);
  if (accept_thread_.joinable()) accept_thread_.join();
  for (Connection& c : connections) {
    c.thread.join();
    ::close(c.fd);
  }
}

void BrowserHost::accept_loop() {
  for (;;) {
    pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_read_, POLLIN, 0}};
    const int ready = ::poll(fds, 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    // A readable wake pipe or a poll error ends the loop.
    if (ready < 0 || (fds[1].revents & POLLIN)) return;
    if (!(fds[0].revents & POLLIN)) continue;
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard lock(mutex_);
    // Checked under the lock so that no connection is added after stop has taken the list.
    if (stopping_) {
      ::close(fd);
      return;
    }
    // serve never closes its descriptor, so it stays open until stop closes it after the join.
    connections_.push_back(Connection{fd, std::thread([this, fd] { serve(fd); })});
  }
}

void BrowserHost::serve(int fd) {
  std::string buffer;
  std::size_t head_end = std::string::npos;
  // Reads until the blank line that ends the head, refusing once more than kMaxHead bytes are
  // buffered.
  while ((head_end = buffer.find("\r\n\r\n")) == std::string::npos) {
    if (buffer.size() > kMaxHead || !receive_some(fd, buffer)) return;
  }
  auto head =
      test_support::parse_request_head(std::string_view(buffer).substr(0, head_end + 4), kMaxBody);
  if (!head) {
    // The refusal path sends the answer, half-closes the write side, then drains, so the client
    // can read the error before the socket closes.
    send_all(fd, http_answer(head.error().status, "text/plain", head.error().reason));
    ::shutdown(fd, SHUT_WR);
    drain(fd);
    return;
  }
  // Sends 100 Continue before reading the body, so a client waiting for permission will send it.
  if (head->expects_continue) send_all(fd, "HTTP/1.1 100 Continue\r\n\r\n");
  // Bytes received beyond the head are the start of the body.
  std::string body = buffer.substr(head_end + 4);
  while (body.size() < head->body_length) {
    if (!receive_some(fd, body)) return;
  }
  // Drops any bytes received beyond the declared body length.
  body.resize(head->body_length);
  const test_support::HttpRequest& request = head->request;
  std::string reply = answer(request.method, request.path(), request.header("Origin"), body);
  if (request.method == "HEAD") {
    // A HEAD answer keeps its headers, including the full body's Content-Length, and drops the
    // body.
    reply.resize(reply.find("\r\n\r\n") + 4);
  }
  send_all(fd, reply);
  ::shutdown(fd, SHUT_WR);
}

std::string BrowserHost::answer(const std::string& method, std::string_view path,
                                std::optional<std::string> origin, const std::string& body) {
  // The command path is matched before the GET/HEAD check, so a GET to it gets "POST only".
  if (path == kCommandPath) {
    if (method != "POST") return http_answer(405, "text/plain", "POST only");
    return answer_command(std::move(origin), body);
  }
  if (method != "GET" && method != "HEAD") return http_answer(405, "text/plain", "GET only");
  auto served = assets_(path);
  if (!served) return http_answer(500, "text/plain", served.error().payload());
  std::string headers = "X-Content-Type-Options: nosniff\r\n";
  if (served->is_page) headers += "Content-Security-Policy: " + policy_ + "\r\n";
  return http_answer(200, served->media_type, served->body, headers);
}

std::string BrowserHost::answer_command(std::optional<std::string> origin,
                                        const std::string& body) {
  // The page's own origin only, as the window answers only its embedded page.
  if (!origin || *origin != origin_) {
    return http_answer(403, "text/plain", "commands are answered for the page's origin only");
  }
  // Parsing without exceptions yields a discarded value on bad JSON, which is_object rejects.
  nlohmann::json call = nlohmann::json::parse(body, nullptr, false);
  if (!call.is_object() || !call.contains("name") || !call["name"].is_string()) {
    return http_answer(400, "text/plain", "expected {\"name\": text, \"args\": object}");
  }
  const std::string name = call["name"].get<std::string>();
  // Missing args default to an empty object. args present but not an object are passed on as they
  // are.
  nlohmann::json args = call.contains("args") ? call["args"] : nlohmann::json::object();

  std::optional<HostAnswer> result = handler_(name, std::move(args));
  // No answer from the handler means an unknown command. It is still status 200, with ok false.
  if (!result) {
    return json_answer(200, {{"ok", false}, {"error", "unknown command: " + name}});
  }
  // The answer's own JSON text is passed on byte for byte.
  if (!nlohmann::json::accept(result->json)) {
    return http_answer(500, "text/plain", "the command answered malformed JSON");
  }
  // A resolved answer with json "42" gives {"ok":true,"value":42}. An unresolved one puts the same
  // text under "error".
  const std::string out =
      std::string(result->resolved ? "{\"ok\":true,\"value\":" : "{\"ok\":false,\"error\":") +
      result->json + "}";
  return http_answer(200, "application/json", out);
}

}  // namespace zelkor::browser_test

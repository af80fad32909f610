// The test server program's control routes: what an in-process test does through TestServer's
// members (scripts, settings, the request log), offered over HTTP under "/__control/" on the
// server's own port so that a test in another process (the browser tests) can steer it. JSON in
// and out, no token; the listener binds 127.0.0.1 only, so only local processes reach them.
// They are switched on by the program's --control flag and are no part of the server's API:
// control requests are never logged and never scripted.
//
//   POST /__control/script     {"endpoint", "action", ...}   queue an endpoint script
//   POST /__control/operation  {"type"?, "client_uuid"?, ...} queue a push-result script
//   GET  /__control/settings                                  the steerable settings
//   POST /__control/settings   {member: value, ...}          change some of them
//   GET  /__control/requests[?endpoint=NAME]                  the request log
//   GET  /__control/pushed                                    every pushed operation
//   GET  /__control/orders                                    the server's orders
//   POST /__control/orders     {"client_uuid", "payload"?, "total"?}  another writer's change
//   POST /__control/reset                                     scripts, log and settings as at start
//   POST /__control/hang                                      the API hangs (TestServer::hang)
//   POST /__control/resume                                    the API goes on
//   GET  /__control/hang                                      {"hung", "held"}
//   POST /__control/hold       {"path"}                       hold one API path (hold_path)
//   POST /__control/release    {"path"?}                      release it, or every held path
//   GET  /__control/hold                                      {"held": {path: waiting}}
//
// Answers: 200 with a JSON object; 400 {"error"} for a body that does not read; 404 and 405 for
// unknown routes and methods. tests/support/README.md lists every member.
// Thread contract: a pure function of the server and the request; safe from any thread.
#pragma once

#include <optional>
#include <string_view>

#include "test_server.h"

namespace zelkor::test_support {

inline constexpr std::string_view kControlPrefix = "/__control/";

// The answer to a control request; none when the path lies outside kControlPrefix. Usable as
// TestServerOptions::front_routes.
std::optional<HttpReply> answer_control(TestServer& server, const HttpRequest& request);

}  // namespace zelkor::test_support

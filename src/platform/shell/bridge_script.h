// The page's script interface as the shell installs it: the source of the user script that
// defines `window.__ZELKOR__` in the top frame before any script of the page runs, and the
// reading of the messages it posts. Each message is a JSON text {"key", "kind":
// "invoke"|"version"|"destroy", "name", "args"}, where "key" is the run's message key that only
// the interface's own closure holds: the message handler is reachable from every frame of the
// view (and from the page's own code), and a message without the key did not come through the
// interface of the top frame. Each reply is the JSON text {"ok": true, "value": ...} or
// {"ok": false, "error": ...}, handed back as the message of the error the post is rejected with
// (script_bridge.cpp says why it is never a script value).
// The same script counts, from the start of each document, the key and mouse button events the
// page takes and the context menus it is given, in the capture phase on the window ahead of every
// listener of the page's own, and reports the running counts to a second handler after each one
// (and once, at zero, as the document starts): "<key> <document> <keys> <buttons> <menus>", the
// document a random name of its own.
// The window hands the engine its next event of the other kind only once these say the page has
// taken the ones before it (input_line.h).
// Pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelkor {

// The name of the script message handler the object posts to.
inline constexpr std::string_view kBridgeHandlerName = "zelkor";

// The name of the handler the page's input reports go to; they are read on the main thread.
inline constexpr std::string_view kInputHandlerName = "zelkorInput";

// A fresh message key: 32 hexadecimal digits from the system's random source.
std::string make_bridge_message_key();

// The user script for the top frame, holding `message_key`; it reads the handler and the JSON
// writer once, so the page can neither redirect the calls nor read the key.
std::string bridge_script_source(std::string_view message_key);

struct BridgeMessage {
  enum class Kind { invoke, version, destroy };
  Kind kind = Kind::invoke;
  std::string name;       // invoke: the command name
  std::string args_json;  // invoke: the argument object's JSON text ("{}" when not an object)
};

// None when the text is not a message of the interface or does not carry `message_key`.
std::optional<BridgeMessage> read_bridge_message(std::string_view text,
                                                 std::string_view message_key);

struct InputReport {
  std::string document;
  std::uint64_t keys = 0;
  std::uint64_t buttons = 0;
  std::uint64_t menus = 0;
};

// None when the text is not an input report or does not carry `message_key`.
std::optional<InputReport> read_input_report(std::string_view text, std::string_view message_key);

// The reply texts.
std::string bridge_reply_text(bool ok, std::string_view value_json);

}  // namespace zelkor

// The page's script interface as the shell installs it: the source of the user script that
// defines `window.__ZELKOR__` before any script of the page runs, and the reading of the messages
// it posts. Each message is a JSON text {"kind": "invoke"|"version"|"destroy", "name", "args"};
// each reply is the JSON text {"ok": true, "value": ...} or {"ok": false, "error": ...}.
// Pure functions; safe from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelkor {

// The name of the script message handler the object posts to.
inline constexpr std::string_view kBridgeHandlerName = "zelkor";

// The user script; it reads the handler once, so the page cannot redirect the calls.
std::string bridge_script_source();

struct BridgeMessage {
  enum class Kind { invoke, version, destroy };
  Kind kind = Kind::invoke;
  std::string name;       // invoke: the command name
  std::string args_json;  // invoke: the argument object's JSON text ("{}" when not an object)
};

// None when the text is not a message of the interface.
std::optional<BridgeMessage> read_bridge_message(std::string_view text);

// The reply texts.
std::string bridge_reply_text(bool ok, std::string_view value_json);

}  // namespace zelkor

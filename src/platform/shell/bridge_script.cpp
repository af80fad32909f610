#include "platform/shell/bridge_script.h"

#include <nlohmann/json.hpp>

namespace zelkor {

std::string bridge_script_source() {
  return R"JS((() => {
  'use strict';
  if (window.top !== window || Object.prototype.hasOwnProperty.call(window, '__ZELKOR__')) return;
  const handler = window.webkit.messageHandlers.zelkor;
  const post = handler.postMessage.bind(handler);
  const call = (message) => {
    let text;
    try {
      text = JSON.stringify(message);
    } catch (error) {
      return Promise.reject(String(error));
    }
    return post(text).then((reply) => {
      const answer = JSON.parse(reply);
      if (answer.ok) return answer.value;
      throw answer.error;
    });
  };
  let closeListener = null;
  const bridge = {
    invoke(name, args) {
      return call({kind: 'invoke', name: String(name), args: args === undefined ? {} : args});
    },
    version() {
      return call({kind: 'version'});
    },
    onCloseRequested(listener) {
      closeListener = typeof listener === 'function' ? listener : null;
      return Promise.resolve();
    },
    destroyWindow() {
      return call({kind: 'destroy'});
    },
    _closeRequested() {
      const listener = closeListener;
      if (!listener) return false;
      let prevented = false;
      const event = Object.freeze({preventDefault() { prevented = true; }});
      try {
        const result = listener(event);
        if (result && typeof result.then === 'function') result.then(null, () => {});
      } catch (error) {
        return false;
      }
      return prevented;
    },
  };
  Object.defineProperty(window, '__ZELKOR__', {
    value: Object.freeze(bridge), writable: false, configurable: false, enumerable: false,
  });
})();
)JS";
}

std::optional<BridgeMessage> read_bridge_message(std::string_view text) {
  nlohmann::json message = nlohmann::json::parse(text, nullptr, false);
  if (!message.is_object()) return std::nullopt;
  auto kind = message.find("kind");
  if (kind == message.end() || !kind->is_string()) return std::nullopt;
  const auto& kind_text = kind->get_ref<const std::string&>();
  BridgeMessage out;
  if (kind_text == "version") {
    out.kind = BridgeMessage::Kind::version;
    return out;
  }
  if (kind_text == "destroy") {
    out.kind = BridgeMessage::Kind::destroy;
    return out;
  }
  if (kind_text != "invoke") return std::nullopt;
  auto name = message.find("name");
  if (name == message.end() || !name->is_string()) return std::nullopt;
  out.name = name->get<std::string>();
  auto args = message.find("args");
  out.args_json = args == message.end() ? "{}" : args->dump();
  return out;
}

std::string bridge_reply_text(bool ok, std::string_view value_json) {
  std::string text = ok ? R"({"ok":true,"value":)" : R"({"ok":false,"error":)";
  text.append(value_json);
  text.push_back('}');
  return text;
}

}  // namespace zelkor

#include "platform/shell/bridge_script.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "core/random.h"

namespace zelkor {
namespace {

// Compares the whole key whatever the first difference, so the time taken tells nothing.
bool same_key(std::string_view given, std::string_view expected) {
  if (given.size() != expected.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < given.size(); ++i) {
    difference |= static_cast<unsigned char>(given[i] ^ expected[i]);
  }
  return difference == 0;
}

}  // namespace

std::string make_bridge_message_key() {
  std::array<std::uint8_t, 16> bytes{};
  SystemRandom::instance().fill(bytes);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string key;
  for (std::uint8_t byte : bytes) {
    key.push_back(kDigits[byte >> 4]);
    key.push_back(kDigits[byte & 0x0f]);
  }
  return key;
}

std::string bridge_script_source(std::string_view message_key) {
  // The key only ever appears inside the message text built here, never in an object the page
  // could reach through a getter or a toJSON of its own.
  std::string source = R"JS((() => {
  'use strict';
  if (window.top !== window || Object.prototype.hasOwnProperty.call(window, '__ZELKOR__')) return;
  const handler = window.webkit.messageHandlers.zelkor;
  const post = handler.postMessage.bind(handler);
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const head = '{"key":"@KEY@","kind":';
  const noAnswer = 'the call ended without an answer';
  const call = (kind, name, args) => {
    let text = head + stringify(kind);
    if (kind === 'invoke') {
      let argsText;
      try {
        argsText = stringify(args === undefined ? {} : args);
      } catch (error) {
        return Promise.reject(String(error));
      }
      if (argsText === undefined) argsText = '{}';
      // The arguments travel as their own JSON text, so the command surface reads exactly what
      // the page wrote (member order, repeated names) with its strict reader.
      text += ',"name":' + stringify(String(name)) + ',"args":' + stringify(argsText);
    }
    // The native side answers with the reply's text alone, as the message of the error the
    // post is rejected with; a post that resolves was dropped unanswered.
    return post(text + '}').then(() => {
      throw noAnswer;
    }, (carrier) => {
      let answer = null;
      try {
        answer = parse(carrier.message);
      } catch (error) {
        // not an answer of the native side: the post itself failed
      }
      if (answer === null || typeof answer !== 'object') throw String(carrier);
      if (answer.ok) return answer.value;
      throw answer.error;
    });
  };
  let closeListener = null;
  const bridge = {
    invoke(name, args) {
      return call('invoke', name, args);
    },
    version() {
      return call('version');
    },
    onCloseRequested(listener) {
      closeListener = typeof listener === 'function' ? listener : null;
      return Promise.resolve();
    },
    destroyWindow() {
      return call('destroy');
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
  // What the page has taken of the cashier's keys and mouse buttons, told to the window after
  // each one. A press on a disabled button gets no mouse event, but its pointer event. A button
  // pressed or let go while another is held gives no pointerdown or pointerup but a pointermove
  // whose buttons changed. The engine gives a press of the right button its contextmenu after the
  // press's own events: that press is told with its menu, or once the engine is done with it.
  const input = window.webkit.messageHandlers.zelkorInput;
  const report = input.postMessage.bind(input);
  const page = String(Math.floor(Math.random() * 2 ** 52));
  let keys = 0;
  let buttons = 0;
  let menus = 0;
  let held = 0;  // the mouse's buttons as its last event had them
  let menuPress = false;  // a right press not told yet
  const tell = () => {
    try {
      report('@KEY@ ' + page + ' ' + keys + ' ' + buttons + ' ' + menus);
    } catch (error) {
      // the window is closing
    }
  };
  const onKey = (event) => {
    if (!event.isTrusted) return;
    keys += 1;
    tell();
  };
  const onButton = (event) => {
    if (!event.isTrusted || event.pointerType !== 'mouse') return;
    const changed = event.type !== 'pointermove' || event.buttons !== held;
    held = event.buttons;
    if (!changed) return;
    buttons += 1;
    if (event.button === 2 && (event.buttons & 2) !== 0) {
      menuPress = true;
      setTimeout(() => {
        if (menuPress) tell();
        menuPress = false;
      }, 0);
      return;
    }
    tell();
  };
  const onMenu = (event) => {
    if (!event.isTrusted) return;
    menus += 1;
    menuPress = false;
    tell();
  };
  window.addEventListener('keydown', onKey, true);
  window.addEventListener('keyup', onKey, true);
  window.addEventListener('pointerdown', onButton, true);
  window.addEventListener('pointerup', onButton, true);
  window.addEventListener('pointermove', onButton, true);
  window.addEventListener('contextmenu', onMenu, true);
  tell();
})();
)JS";
  const std::string_view marker = "@KEY@";
  for (auto at = source.find(marker); at != std::string::npos; at = source.find(marker, at)) {
    source.replace(at, marker.size(), message_key);
  }
  return source;
}

std::optional<BridgeMessage> read_bridge_message(std::string_view text,
                                                 std::string_view message_key) {
  nlohmann::json message = nlohmann::json::parse(text, nullptr, false);
  if (!message.is_object()) return std::nullopt;
  auto key = message.find("key");
  if (key == message.end() || !key->is_string() || message_key.empty() ||
      !same_key(key->get_ref<const std::string&>(), message_key)) {
    return std::nullopt;
  }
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
  if (args == message.end()) {
    out.args_json = "{}";
  } else if (args->is_string()) {
    out.args_json = std::move(args->get_ref<std::string&>());
  } else {
    return std::nullopt;
  }
  return out;
}

std::optional<InputReport> read_input_report(std::string_view text, std::string_view message_key) {
  // "<key> <document> <keys> <buttons> <menus>", one space apart
  std::array<std::string_view, 5> words{};
  std::size_t count = 0;
  for (std::size_t start = 0;;) {
    const auto end = text.find(' ', start);
    if (count == words.size()) return std::nullopt;
    words[count++] = text.substr(start, end == std::string_view::npos ? end : end - start);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  if (count != words.size() || message_key.empty() || !same_key(words[0], message_key) ||
      words[1].empty()) {
    return std::nullopt;
  }
  InputReport report;
  report.document = std::string(words[1]);
  for (auto [word, out] : {std::pair{words[2], &report.keys}, std::pair{words[3], &report.buttons},
                           std::pair{words[4], &report.menus}}) {
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), *out);
    if (error != std::errc() || end != word.data() + word.size() || word.empty()) {
      return std::nullopt;
    }
  }
  return report;
}

std::string bridge_reply_text(bool ok, std::string_view value_json) {
  std::string text = ok ? R"({"ok":true,"value":)" : R"({"ok":false,"error":)";
  text.append(value_json);
  text.push_back('}');
  return text;
}

}  // namespace zelkor

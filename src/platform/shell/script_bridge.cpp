// The script interface object and its message handler: command calls go to the application's
// handler, whose reply is handed back to the main thread and returned to the page's promise.
// The object is injected into the top frame only; the handler itself is visible to every frame,
// so it answers only messages carrying the key that the top frame's object holds.
#include <atomic>
#include <string>
#include <utility>

#include "platform/shell/bridge_script.h"
#include "platform/shell/shell_runtime.h"

namespace zelkor {

// The page's pending promise. The reply and context references are released on the main
// thread only: whichever thread answers hands them over to a main-thread delivery.
struct CommandReply::Channel {
  WebKitScriptMessageReply* reply = nullptr;
  JSCContext* context = nullptr;
  std::atomic<bool> answered{false};

  Channel(WebKitScriptMessageReply* r, JSCContext* c) : reply(r), context(c) {}
  ~Channel();
  void answer(ShellReply value);
};

namespace {

struct Delivery {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  std::string text;
};

gboolean deliver(gpointer data) {
  auto* delivery = static_cast<Delivery*>(data);
  JSCValue* value = jsc_value_new_string(delivery->context, delivery->text.c_str());
  webkit_script_message_reply_return_value(delivery->reply, value);
  g_object_unref(value);
  webkit_script_message_reply_unref(delivery->reply);
  g_object_unref(delivery->context);
  delete delivery;
  return G_SOURCE_REMOVE;
}

void hand_to_main_thread(WebKitScriptMessageReply* reply, JSCContext* context, std::string text) {
  auto* delivery = new Delivery{reply, context, std::move(text)};
  g_main_context_invoke(nullptr, deliver, delivery);
}

std::string json_text(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (static_cast<unsigned char>(c) < 0x20) {
      out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
  return out;
}

// Answers a refusal of the shell itself at once (main thread).
void refuse(WebKitScriptMessageReply* reply, JSCValue* message, std::string_view text) {
  JSCContext* context = jsc_value_get_context(message);
  JSCValue* value =
      jsc_value_new_string(context, bridge_reply_text(false, json_text(text)).c_str());
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
}

CommandReply make_reply(WebKitScriptMessageReply* reply, JSCValue* message) {
  webkit_script_message_reply_ref(reply);
  auto* context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)));
  return CommandReply(std::make_shared<CommandReply::Channel>(reply, context));
}

gboolean destroy_window_later(gpointer data) {
  auto* runtime = static_cast<ShellRuntime*>(data);
  if (!runtime->destroyed && runtime->window != nullptr) gtk_widget_destroy(runtime->window);
  return G_SOURCE_REMOVE;
}

gboolean on_script_message(WebKitUserContentManager*, JSCValue* message,
                           WebKitScriptMessageReply* reply, gpointer data) {
  auto* runtime = static_cast<ShellRuntime*>(data);
  // Only the page of the embedded origin is answered, and of it only the top frame's script
  // interface: a message without the run's key came from a subframe or from a script posting
  // past the interface, and runs nothing.
  if (runtime->view == nullptr ||
      !uri_in_origin(*runtime, webkit_web_view_get_uri(runtime->view))) {
    refuse(reply, message, "the call does not come from the application's page");
    return TRUE;
  }
  std::optional<BridgeMessage> parsed;
  if (jsc_value_is_string(message)) {
    gchar* text = jsc_value_to_string(message);
    parsed = read_bridge_message(text, runtime->message_key);
    g_free(text);
  }
  if (!parsed) {
    refuse(reply, message, "the call is not a message of the script interface");
    return TRUE;
  }
  switch (parsed->kind) {
    case BridgeMessage::Kind::version: {
      std::string version = json_text(runtime->config.version);
      make_reply(reply, message)(ShellReply{true, version});
      return TRUE;
    }
    case BridgeMessage::Kind::destroy:
      make_reply(reply, message)(ShellReply{true, "null"});
      g_idle_add(destroy_window_later, runtime);
      return TRUE;
    case BridgeMessage::Kind::invoke:
      runtime->config.commands(std::move(parsed->name), std::move(parsed->args_json),
                               make_reply(reply, message));
      return TRUE;
  }
  return TRUE;
}

}  // namespace

CommandReply::Channel::~Channel() {
  if (!answered.exchange(true)) {
    hand_to_main_thread(reply, context,
                        bridge_reply_text(false, json_text("the command ended without an answer")));
  }
}

void CommandReply::Channel::answer(ShellReply value) {
  if (answered.exchange(true)) return;
  hand_to_main_thread(reply, context, bridge_reply_text(value.ok, value.json));
  reply = nullptr;
  context = nullptr;
}

void CommandReply::operator()(ShellReply reply) const {
  if (channel_) channel_->answer(std::move(reply));
}

void install_script_bridge(ShellRuntime& runtime, WebKitUserContentManager* content) {
  runtime.message_key = make_bridge_message_key();
  std::string source = bridge_script_source(runtime.message_key);
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);

  std::string handler(kBridgeHandlerName);
  std::string signal = "script-message-with-reply-received::" + handler;
  g_signal_connect(content, signal.c_str(), G_CALLBACK(on_script_message), &runtime);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, handler.c_str(),
                                                                         nullptr);
}

}  // namespace zelkor

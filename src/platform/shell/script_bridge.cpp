// The script interface object and its message handler: command calls go to the application's
// handler, whose reply is handed back to the main thread and returned to the page's promise.
// The object is injected into the top frame only; the handler itself is visible to every frame,
// so it answers only messages carrying the key that the top frame's object holds.
// The main thread checks the page's origin, takes the message's text once and posts it to the
// command queue: the message (key, kind, name and arguments) is read on the queue's thread, and
// the answer comes back to the main thread only to be handed to the page.
// Every answer goes back as text only, through the reply's error message, which the page's script
// interface reads (bridge_script.h); the shell never makes a script value. The view reads a
// returned value in the engine context it keeps for messages, which it lets go of ten seconds
// after the last one and makes anew for the next: a value made in any other context (the one of
// a message answered later than that, or one of the shell's own) leaves that context's strings
// registered with the view's, and the engine's memory is corrupted once either is torn down. The
// message's value and context are therefore used only inside the signal handler; the reply
// itself, which the API lets a handler keep, is all that waits for the answer.
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "platform/shell/bridge_script.h"
#include "platform/shell/shell_runtime.h"

namespace zelkor {

// The page's pending promise. The reply is answered and released on the main thread only:
// whichever thread answers hands it over to a main-thread delivery.
struct CommandReply::Channel {
  WebKitScriptMessageReply* reply = nullptr;
  std::atomic<bool> answered{false};

  explicit Channel(WebKitScriptMessageReply* r) : reply(r) {}
  ~Channel();
  void answer(ShellReply value);
};

// Fixed before the page loads and only read afterwards, from any thread, except `runtime`, which
// is read and cleared on the main thread only.
struct BridgeContext {
  std::string message_key;
  std::string version;
  ShellCommandQueue queue;
  ShellCommandHandler commands;
  ShellSetupHook setup;
  ShellRuntime* runtime = nullptr;  // null once the run is over
};

namespace {

constexpr std::string_view kNotFromThePage = "the call does not come from the application's page";
constexpr std::string_view kNotAMessage = "the call is not a message of the script interface";

// Hands the reply text to the page. Also harmless when the page that asked is gone (reloaded, or
// the window destroyed): the view drops the answer.
void answer_page(WebKitScriptMessageReply* reply, const std::string& text) {
  webkit_script_message_reply_return_error_message(reply, text.c_str());
}

struct Delivery {
  WebKitScriptMessageReply* reply;
  std::string text;
};

gboolean deliver(gpointer data) {
  std::unique_ptr<Delivery> delivery(static_cast<Delivery*>(data));
  answer_page(delivery->reply, delivery->text);
  webkit_script_message_reply_unref(delivery->reply);
  return G_SOURCE_REMOVE;
}

void hand_to_main_thread(WebKitScriptMessageReply* reply, std::string text) {
  g_main_context_invoke(nullptr, deliver, new Delivery{reply, std::move(text)});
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
void refuse(WebKitScriptMessageReply* reply, std::string_view text) {
  answer_page(reply, bridge_reply_text(false, json_text(text)));
}

CommandReply make_reply(WebKitScriptMessageReply* reply) {
  return CommandReply(
      std::make_shared<CommandReply::Channel>(webkit_script_message_reply_ref(reply)));
}

// A job for the command queue; with no queue it runs at once.
void post(const BridgeContext& bridge, std::function<void()> job) {
  if (bridge.queue) {
    bridge.queue(std::move(job));
  } else {
    job();
  }
}

// Main-thread steps asked for by a job: each holds the context so it outlives the run.
struct MainStep {
  std::shared_ptr<BridgeContext> bridge;
  std::string failure;  // the setup's report; empty for the page's own destroy request
};

gboolean run_main_step(gpointer data) {
  std::unique_ptr<MainStep> step(static_cast<MainStep*>(data));
  ShellRuntime* runtime = step->bridge->runtime;
  if (runtime == nullptr || runtime->destroyed || runtime->window == nullptr) {
    return G_SOURCE_REMOVE;
  }
  if (!step->failure.empty()) runtime->setup_failure = std::move(step->failure);
  gtk_widget_destroy(runtime->window);
  return G_SOURCE_REMOVE;
}

// Always deferred to the main loop, also when called on the main thread: the window is never
// destroyed inside a signal handler of its own view.
void on_main_thread(std::shared_ptr<BridgeContext> bridge, std::string failure) {
  g_idle_add(run_main_step, new MainStep{std::move(bridge), std::move(failure)});
}

// Command queue: reads one message of the page and answers it.
void answer_message(const std::shared_ptr<BridgeContext>& bridge, std::string_view text,
                    const CommandReply& reply) {
  std::optional<BridgeMessage> parsed = read_bridge_message(text, bridge->message_key);
  if (!parsed) {
    reply(ShellReply{false, json_text(kNotAMessage)});
    return;
  }
  switch (parsed->kind) {
    case BridgeMessage::Kind::version:
      reply(ShellReply{true, json_text(bridge->version)});
      return;
    case BridgeMessage::Kind::destroy:
      reply(ShellReply{true, "null"});
      on_main_thread(bridge, {});
      return;
    case BridgeMessage::Kind::invoke:
      bridge->commands(std::move(parsed->name), std::move(parsed->args_json), reply);
      return;
  }
}

gboolean on_script_message(WebKitUserContentManager*, JSCValue* message,
                           WebKitScriptMessageReply* reply, gpointer data) {
  auto* runtime = static_cast<ShellRuntime*>(data);
  // Only the page of the embedded origin is answered, and of it only the top frame's script
  // interface: a message without the run's key came from a subframe or from a script posting
  // past the interface, and runs nothing (the key is checked where the message is read).
  if (runtime->view == nullptr ||
      !uri_in_origin(*runtime, webkit_web_view_get_uri(runtime->view))) {
    refuse(reply, kNotFromThePage);
    return TRUE;
  }
  if (!jsc_value_is_string(message)) {
    refuse(reply, kNotAMessage);
    return TRUE;
  }
  // The text is taken once, here; everything else happens on the command queue's thread. Of
  // what the view handed over, only the reply is kept past this call.
  std::shared_ptr<char> text(jsc_value_to_string(message), g_free);
  post(*runtime->bridge,
       [bridge = runtime->bridge, text = std::move(text), answer = make_reply(reply)] {
         answer_message(bridge, std::string_view(text.get(), std::strlen(text.get())), answer);
       });
  return TRUE;
}

}  // namespace

CommandReply::Channel::~Channel() {
  if (!answered.exchange(true)) {
    hand_to_main_thread(reply,
                        bridge_reply_text(false, json_text("the command ended without an answer")));
  }
}

void CommandReply::Channel::answer(ShellReply value) {
  if (answered.exchange(true)) return;
  hand_to_main_thread(reply, bridge_reply_text(value.ok, value.json));
  reply = nullptr;
}

void CommandReply::operator()(ShellReply reply) const {
  if (channel_) channel_->answer(std::move(reply));
}

void install_script_bridge(ShellRuntime& runtime, WebKitUserContentManager* content) {
  runtime.message_key = make_bridge_message_key();
  runtime.bridge = std::make_shared<BridgeContext>(
      BridgeContext{runtime.message_key, runtime.config.version, runtime.config.command_queue,
                    runtime.config.commands, runtime.config.setup, &runtime});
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

void start_setup(ShellRuntime& runtime) {
  if (!runtime.bridge || !runtime.bridge->setup) return;
  post(*runtime.bridge, [bridge = runtime.bridge] {
    auto done = bridge->setup();
    if (!done) on_main_thread(bridge, done.error().empty() ? "setup failed" : done.error());
  });
}

void end_script_bridge(ShellRuntime& runtime) {
  if (runtime.bridge) runtime.bridge->runtime = nullptr;
}

}  // namespace zelkor

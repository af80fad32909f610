// zelkor-bare-window: the engine's floor for the start benchmark. One GTK window holding one
// WebKitGTK view with an ephemeral context, a small page served from a custom scheme, and one
// script message handler with a reply; nothing of the cashier. It ends its start the way the
// window runner ends the cashier's in the benchmark: once the view reports the page loaded, a
// script run in the page through the view posts one message, takes its answer and returns the
// wall-clock time of that answer, which is printed on standard output as
// "answered_ms <milliseconds since the epoch>". The window then stays up for `--idle-ms`
// (default 1500) so its memory can be read, and the program ends with status 0 (1 when the script
// failed).
// Thread contract: main thread only.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr char kPage[] = R"HTML(<!doctype html>
<html lang="fa" dir="rtl">
<head><meta charset="UTF-8"><title>bare</title>
<style>body { margin: 0; background: #f4f5f2; font: 14px sans-serif; }</style></head>
<body><div id="app">bare</div></body></html>
)HTML";

// Run in the page once it has loaded, as the window runner runs a flow's step: the body of an
// async function whose value is handed back to the view.
constexpr char kFirstCall[] = R"JS(
const reply = await window.webkit.messageHandlers.bare.postMessage(
    JSON.stringify({kind: 'invoke', name: 'status', args: '{}'}));
document.getElementById('app').textContent = String(JSON.parse(reply).ok);
return performance.timeOrigin + performance.now();
)JS";

unsigned idle_ms = 1500;
bool failed = false;

void on_page_request(WebKitURISchemeRequest* request, gpointer) {
  GInputStream* stream = g_memory_input_stream_new_from_data(kPage, sizeof kPage - 1, nullptr);
  webkit_uri_scheme_request_finish(request, stream, sizeof kPage - 1, "text/html");
  g_object_unref(stream);
}

gboolean quit(gpointer) {
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                    gpointer) {
  JSCValue* value = jsc_value_new_string(jsc_value_get_context(message),
                                         R"({"ok":true,"value":{"state":"bare"}})");
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
  return TRUE;
}

void on_first_call(GObject* view, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value == nullptr || !jsc_value_is_number(value)) {
    std::fprintf(stderr, "zelkor-bare-window: the first call failed: %s\n",
                 error != nullptr ? error->message : "no time returned");
    if (error != nullptr) g_error_free(error);
    if (value != nullptr) g_object_unref(value);
    failed = true;
    gtk_main_quit();
    return;
  }
  std::printf("answered_ms %.3f\n", jsc_value_to_double(value));
  std::fflush(stdout);
  g_object_unref(value);
  g_timeout_add(idle_ms, quit, nullptr);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  webkit_web_view_call_async_javascript_function(view, kFirstCall, sizeof kFirstCall - 1, nullptr,
                                                 nullptr, nullptr, nullptr, on_first_call, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--idle-ms") == 0) {
      idle_ms = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
    }
  }
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "zelkor-bare-window: cannot open the display\n");
    return 1;
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  webkit_web_context_register_uri_scheme(context, "bare", on_page_request, nullptr, nullptr);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  g_signal_connect(content, "script-message-with-reply-received::bare", G_CALLBACK(on_message),
                   nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "bare", nullptr);
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", content, nullptr));
  g_object_unref(content);
  g_object_unref(context);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(view, "bare://app/index.html");
  gtk_main();
  return failed ? 1 : 0;
}

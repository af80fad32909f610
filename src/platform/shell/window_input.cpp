// The cashier's keys and mouse on one line (input_line.h): every event GDK reads for the window
// passes here before GTK dispatches it. Keys, button presses and releases, pointer motion and the
// wheel bound for the window go through the line, in the order the X server gave them; the rest
// (other windows' events, such as a select field's popup list, and every other kind) go on at
// once. An event the line keeps waits as a copy and is dispatched as GTK would have, once its
// turn comes: when the page's script reports what it has taken (bridge_script.h), or when the
// line's bound of silence has passed. Only events that reached the view while dispatched are
// counted: one a grab took elsewhere (a popup's) is never reported by the page. A press of the
// right button is marked for the line as one that may bring the engine's context menu, and the
// line is told when the engine asks for a menu, once the shell's answer (none) has gone back, and
// when the engine begins and ends a drag of the page's on the view (it hands the page no button
// event during one).
// A wait that runs out the line's bound is written to standard error with the event it waited on.
// A press that GDK follows with its double or triple press is dispatched alone, once that second
// event has left GDK's queue: the engine counts clicks from the presses' times itself, and drops a
// press it sees followed by such an event in the queue.
// A press the X server made over the window is known as it is made (x_presses.h): a window
// manager that holds it while the keys made after it come has them wait for it, and it goes on
// ahead of them once it comes. Its release, or a later event of the pointer given anywhere, ends
// that wait when the press went elsewhere.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "platform/shell/bridge_script.h"
#include "platform/shell/input_line.h"
#include "platform/shell/shell_runtime.h"
#include "platform/shell/x_presses.h"

namespace zelkor {

struct WindowInput {
  ShellRuntime* runtime = nullptr;
  InputLine line{[] { return std::chrono::steady_clock::now(); }};
  // The copies of the events waiting on the line, oldest first; the line holds their kinds.
  std::deque<GdkEvent*> held;
  // A press kept until the double or triple press GDK queued behind it has been taken off.
  GdkEvent* press_before_double = nullptr;
  bool handing = false;                         // an event of the line is being dispatched
  bool reached = false;                         // ... and the view took it
  guint timer = 0;                              // the end of the line's wait, while one is set
  unsigned menus_asked = 0;                     // context menus the engine asked for ...
  guint menu_idle = 0;                          // ... told to the line once their answers went
  guint settle_idle = 0;                        // the line's turn after a release came
  WebKitUserContentManager* content = nullptr;  // a reference of our own, for the reports
  std::unique_ptr<XPresses> presses;            // none off X

  ~WindowInput() {
    presses.reset();
    if (content != nullptr) g_object_unref(content);
    for (GdkEvent* event : held) gdk_event_free(event);
    if (press_before_double != nullptr) gdk_event_free(press_before_double);
    if (timer != 0) g_source_remove(timer);
    if (menu_idle != 0) g_source_remove(menu_idle);
    if (settle_idle != 0) g_source_remove(settle_idle);
  }
};

namespace {

std::optional<InputLine::Kind> line_kind(const GdkEvent* event) {
  switch (event->type) {
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE:
      return InputLine::Kind::key;
    case GDK_BUTTON_PRESS:
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
      return InputLine::Kind::button;
    case GDK_MOTION_NOTIFY:
    case GDK_SCROLL:
      return InputLine::Kind::pointer;
    default:
      return std::nullopt;
  }
}

bool for_the_window(const WindowInput& input, const GdkEvent* event) {
  const ShellRuntime* runtime = input.runtime;
  if (runtime == nullptr || runtime->destroyed || runtime->window == nullptr ||
      event->any.window == nullptr) {
    return false;
  }
  GdkWindow* toplevel = gtk_widget_get_window(runtime->window);
  return toplevel != nullptr && gdk_window_get_toplevel(event->any.window) == toplevel;
}

bool double_press(const GdkEvent* event) {
  return event->type == GDK_2BUTTON_PRESS || event->type == GDK_3BUTTON_PRESS;
}

// The event's name in the log: "press of button 3", "release of key 38".
std::string event_name(const GdkEvent* event) {
  switch (event->type) {
    case GDK_KEY_PRESS:
      return "press of key " + std::to_string(event->key.hardware_keycode);
    case GDK_KEY_RELEASE:
      return "release of key " + std::to_string(event->key.hardware_keycode);
    case GDK_BUTTON_PRESS:
      return "press of button " + std::to_string(event->button.button);
    case GDK_BUTTON_RELEASE:
      return "release of button " + std::to_string(event->button.button);
    default:
      return "event of type " + std::to_string(event->type);
  }
}

// Dispatches an event of the line as GTK would have, and tells the line when the view took it.
void hand(WindowInput& input, GdkEvent* event, InputLine::Kind kind) {
  input.handing = true;
  input.reached = false;
  gtk_main_do_event(event);
  input.handing = false;
  if (input.reached && kind != InputLine::Kind::pointer) {
    // The engine asks for its context menu on a press of the right button.
    const bool context_press =
        event->type == GDK_BUTTON_PRESS && event->button.button == GDK_BUTTON_SECONDARY;
    input.line.reached(kind, event_name(event), context_press);
  }
}

gboolean on_deadline(gpointer data);

// The waiting events whose turn has come, in order; then the end of the wait, if one is left.
void pump(WindowInput& input) {
  while (input.line.next()) {
    GdkEvent* event = input.held.front();
    input.held.pop_front();
    hand(input, event, *line_kind(event));
    gdk_event_free(event);
  }
  if (const auto given_up = input.line.given_up()) {
    g_printerr("input: the line waited %lld ms on the %s and went on without it\n",
               static_cast<long long>(kInputHoldBound.count()), given_up->c_str());
  }
  if (input.timer != 0) {
    g_source_remove(input.timer);
    input.timer = 0;
  }
  const auto deadline = input.line.deadline();
  if (!deadline) return;
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
  input.timer = g_timeout_add(static_cast<guint>(std::max<std::int64_t>(left.count(), 0) + 1),
                              on_deadline, &input);
}

gboolean on_deadline(gpointer data) {
  auto* input = static_cast<WindowInput*>(data);
  input->timer = 0;
  // A web process that has stopped answering the engine is still at work on what it was given:
  // a page stalled longer than the bound keeps the order too.
  ShellRuntime* runtime = input->runtime;
  if (runtime != nullptr && runtime->view != nullptr &&
      !webkit_web_view_get_is_web_process_responsive(runtime->view)) {
    input->line.page_busy();
  }
  pump(*input);
  return G_SOURCE_REMOVE;
}

void take(WindowInput& input, GdkEvent* event) {
  const InputLine::Kind kind = *line_kind(event);
  const auto arrival = input.line.arrive(kind, gdk_event_get_time(event));
  if (arrival.now) {
    hand(input, event, kind);
  } else {
    input.held.insert(input.held.begin() + static_cast<std::ptrdiff_t>(arrival.place),
                      gdk_event_copy(event));
  }
  // A press that has come lets the keys made after it wait for the page in their turn.
  pump(input);
}

void on_event(GdkEvent* event, gpointer data) {
  auto* input = static_cast<WindowInput*>(data);
  if (input->press_before_double != nullptr) {
    GdkEvent* press = input->press_before_double;
    input->press_before_double = nullptr;
    take(*input, press);
    gdk_event_free(press);
    if (double_press(event)) return;
  }
  const auto kind = line_kind(event);
  if (!kind || !for_the_window(*input, event)) {
    gtk_main_do_event(event);
    if (kind && *kind != InputLine::Kind::key) {
      // The pointer's event went to another window: a press on its way made before it went
      // elsewhere too.
      input->line.passed_by(*kind, gdk_event_get_time(event));
      pump(*input);
    }
    return;
  }
  if (double_press(event)) return;
  if (event->type == GDK_BUTTON_PRESS) {
    GdkEvent* next = gdk_event_peek();
    const bool doubled = next != nullptr && double_press(next);
    if (next != nullptr) gdk_event_free(next);
    if (doubled) {
      input->press_before_double = gdk_event_copy(event);
      return;
    }
  }
  take(*input, event);
}

gboolean on_view_event(GtkWidget*, GdkEvent*, gpointer data) {
  auto* input = static_cast<WindowInput*>(data);
  if (input->handing) input->reached = true;
  return FALSE;
}

void on_input_report(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* input = static_cast<WindowInput*>(data);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (input->runtime == nullptr || input->runtime->destroyed || value == nullptr ||
      !jsc_value_is_string(value))
    return;
  std::unique_ptr<char, decltype(&g_free)> text(jsc_value_to_string(value), g_free);
  const auto report = read_input_report(std::string_view(text.get(), std::strlen(text.get())),
                                        input->runtime->message_key);
  if (!report) return;
  input->line.report(report->document, report->keys, report->buttons, report->menus);
  pump(*input);
}

gboolean on_menu_answered(gpointer data) {
  auto* input = static_cast<WindowInput*>(data);
  input->menu_idle = 0;
  for (; input->menus_asked > 0; --input->menus_asked) input->line.menu_answered();
  pump(*input);
  return G_SOURCE_REMOVE;
}

gboolean on_settled(gpointer data) {
  auto* input = static_cast<WindowInput*>(data);
  input->settle_idle = 0;
  pump(*input);
  return G_SOURCE_REMOVE;
}

// The engine begins and ends its own drag of the page's on the view (drag_began()).
void on_drag_begin(GtkWidget*, GdkDragContext*, gpointer data) {
  auto* input = static_cast<WindowInput*>(data);
  input->line.drag_began();
  pump(*input);
}

void on_drag_end(GtkWidget*, GdkDragContext*, gpointer data) {
  static_cast<WindowInput*>(data)->line.drag_ended();
}

// The engine asks the window to show its context menu, and starts taking the mouse again once
// the answer (none shown, view_lockdown.cpp) has gone back: the line is told after this emission.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                         gpointer data) {
  auto* input = static_cast<WindowInput*>(data);
  ++input->menus_asked;
  if (input->menu_idle == 0) input->menu_idle = g_idle_add(on_menu_answered, input);
  return FALSE;
}

}  // namespace

void install_window_input(ShellRuntime& runtime) {
  runtime.input = std::make_shared<WindowInput>();
  WindowInput* input = runtime.input.get();
  input->runtime = &runtime;
  for (const char* signal :
       {"key-press-event", "key-release-event", "button-press-event", "button-release-event"}) {
    g_signal_connect(runtime.view, signal, G_CALLBACK(on_view_event), input);
  }
  g_signal_connect(runtime.view, "context-menu", G_CALLBACK(on_context_menu), input);
  g_signal_connect(runtime.view, "drag-begin", G_CALLBACK(on_drag_begin), input);
  g_signal_connect(runtime.view, "drag-end", G_CALLBACK(on_drag_end), input);
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(runtime.view);
  input->content = WEBKIT_USER_CONTENT_MANAGER(g_object_ref(content));
  const std::string signal = "script-message-received::" + std::string(kInputHandlerName);
  g_signal_connect(content, signal.c_str(), G_CALLBACK(on_input_report), input);
  webkit_user_content_manager_register_script_message_handler(
      content, std::string(kInputHandlerName).c_str());
  input->presses = XPresses::watch(
      gtk_widget_get_display(runtime.window),
      {.window = [input]() -> GdkWindow* {
         const ShellRuntime* shown = input->runtime;
         if (shown == nullptr || shown->destroyed || shown->window == nullptr) return nullptr;
         return gtk_widget_get_window(shown->window);
       },
       .pressed =
           [input](std::uint32_t time, unsigned button) {
             input->line.press_on_the_way(
                 time, "press of button " + std::to_string(button) + " made over the window");
           },
       .released =
           [input](std::uint32_t time) {
             input->line.presses_settled(time);
             // Told while the toolkit reads its events: the keys go on from the main loop.
             if (input->settle_idle == 0) input->settle_idle = g_idle_add(on_settled, input);
           }});
  gdk_event_handler_set(on_event, input, nullptr);
}

void end_window_input(ShellRuntime& runtime) {
  if (!runtime.input) return;
  gdk_event_handler_set([](GdkEvent* event, gpointer) { gtk_main_do_event(event); }, nullptr,
                        nullptr);
  g_signal_handlers_disconnect_by_data(runtime.input->content, runtime.input.get());
  if (runtime.view != nullptr) {
    g_signal_handlers_disconnect_by_data(runtime.view, runtime.input.get());
  }
  runtime.input->runtime = nullptr;
  runtime.input.reset();
}

}  // namespace zelkor

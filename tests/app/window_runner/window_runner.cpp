/*
 * Runs a flow of JavaScript steps in the shell's web view and writes a JSON report of what
 * happened. split_flow cuts the flow's text into steps, and view_created installs the collector
 * script, the record message handler and a tick counter. Each step runs with kPrelude put before
 * its body, under a timeout. step_finished stores the step's result, then either reloads the page
 * (page_loaded resumes the flow) or queues the next step on idle. The page's messages come through
 * on_record, which stores console and policy entries or carries out acts: synthetic input, holding
 * the command thread, ticks and the clipboard. finish takes an optional snapshot, writes the
 * report and ends the run.
 */
#include "window_runner.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <utility>

#include "platform/shell/shell_runtime.h"

namespace zelkor::window_runner {
namespace {

// The handler's name must match window.webkit.messageHandlers.zelkorWindowRunner in kCollector and
// kPrelude, and the signal detail built in view_created; otherwise no page message reaches
// on_record.
constexpr char kRecordHandler[] = "zelkorWindowRunner";
// The period of the main loop's tick counter (desktop.ticks()).
constexpr guint kTickMilliseconds = 10;

// Reports what the page would only have written to its console, from the start of every
// document of every frame, to the runner's own message handler (so reloads lose nothing).
constexpr char kCollector[] = R"JS((() => {
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers.zelkorWindowRunner;
  if (!handler) return;
  const post = handler.postMessage.bind(handler);
  const stringify = JSON.stringify;
  const frame = window === window.top ? 'top' : 'sub';
  const send = (record) => {
    record.frame = frame;
    try { post(stringify(record)); } catch (error) { /* nothing to report to */ }
  };
  const text = (value) => {
    try {
      if (value instanceof Error) return String(value.stack ? value + '\n' + value.stack : value);
      return typeof value === 'string' ? value : stringify(value);
    } catch (error) {
      return String(value);
    }
  };
  const original = console.error;
  console.error = function (...values) {
    send({kind: 'console', text: values.map(text).join(' ')});
    return original.apply(this, values);
  };
  window.addEventListener('error', (event) => {
    if (!(event instanceof ErrorEvent)) return;  // a resource that failed to load
    send({kind: 'error', text: text(event.error || event.message),
          source: event.filename + ':' + event.lineno});
  }, true);
  window.addEventListener('unhandledrejection', (event) => {
    send({kind: 'rejection', text: text(event.reason)});
  });
  window.addEventListener('securitypolicyviolation', (event) => {
    send({kind: 'csp', directive: event.violatedDirective, blocked: event.blockedURI,
          source: event.sourceFile + ':' + event.lineNumber});
  }, true);
})();
)JS";

// Put before every step's body.
constexpr char kPrelude[] = R"JS(
const bridge = window.__ZELKOR__;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
// What the cashier does outside the page: the window manager's close button, keys pressed on the
// keyboard and the mouse. Each resolves once the runner has delivered the event to the window.
const desktop = (() => {
  const handler = window.webkit.messageHandlers.zelkorWindowRunner;
  const act = (what) => handler.postMessage(JSON.stringify({kind: 'act', ...what}));
  return Object.freeze({
    close: () => act({act: 'close'}),
    press: (key) => act({act: 'key', key}),
    // A key struck on the X server's keyboard (by its X name: '1', 'Return', 'Tab'): it reaches
    // whatever holds the focus, as the keyboard's own.
    strike: (key) => act({act: 'strike', key}),
    // One pointer event on the view at (x, y) in its own pixels: 'move', 'press' or 'release' of
    // the first button.
    pointer: (event, x, y) => act({act: 'pointer', event, x, y}),
    // The pointer brought to (x1, y1), the button pressed there, moved to (x2, y2) in `steps`
    // moves a frame apart (or `every` milliseconds apart, as a hand's mouse reports them
    // whatever the page draws) and released there.
    drag: async ({x1, y1, x2, y2, steps = 20, every = 0}) => {
      const frame = () => every > 0 ? sleep(every)
          : new Promise((resolve) => requestAnimationFrame(resolve));
      await act({act: 'pointer', event: 'move', x: x1, y: y1});
      await frame();
      await act({act: 'pointer', event: 'press', x: x1, y: y1});
      await frame();
      for (let step = 1; step <= steps; step += 1) {
        const share = step / steps;
        await act({act: 'pointer', event: 'move', x: x1 + (x2 - x1) * share,
                   y: y1 + (y2 - y1) * share});
        await frame();
      }
      await act({act: 'pointer', event: 'release', x: x2, y: y2});
      await frame();
    },
    // Keys and clicks through the X server, each delivered `after` ms after the one before:
    // {key: '2', after: 60} (by its X key name) or {click: [x, y], after: 0} (in the view's own
    // pixels); a click's `button` (1 to 9, the first by default), or {down: [x, y], button} and
    // {up: true, button} for a button held (a chord), {move: [x, y]} the pointer alone; {remap: true}: another program changes the
    // keyboard's key-code mapping, as a scanner plugged in does. Resolves once the server holds
    // them all, before most are delivered.
    hands: (events) => act({act: 'hands', events}),
    ticks: () => act({act: 'ticks'}),
    hold: () => act({act: 'hold'}),
    release: () => act({act: 'release'}),
    // Answered once the clipboard's owner has given the text, so later than the call: as every
    // late answer, its JSON text comes as the message of the error the post is rejected with.
    clipboard: () => act({act: 'clipboard'})
        .then(() => null, (carrier) => JSON.parse(carrier.message)),
  });
})();
// The bound only reports what never comes; it is generous for a busy machine.
const waitFor = async (what, ms = 60000) => {
  const end = Date.now() + ms;
  for (;;) {
    const found = typeof what === 'function' ? await what() : document.querySelector(what);
    if (found) return found;
    if (Date.now() > end) throw new Error('timed out waiting for ' + String(what));
    await sleep(50);
  }
};
// What the cashier does inside the page: typing into a field and pressing a button, the way the
// page's own listeners see it.
const type = (selector, value) => {
  const field = document.querySelector(selector);
  if (!field) throw new Error('no field ' + selector);
  field.focus();
  field.value = value;
  field.dispatchEvent(new Event('input', {bubbles: true}));
};
const click = (selector) => {
  const target = document.querySelector(selector);
  if (!target) throw new Error('nothing to click at ' + selector);
  target.click();
};
// The first-login form of a fresh device, filled in and sent with the test server's cashier.
const signIn = async (pin = '1234') => {
  await waitFor('#login-form');
  type('#login-form input[name=username]', 'cashier');
  type('#login-form input[name=password]', 'secret');
  type('#login-form input[name=pin]', pin);
  click('#login-form button[type=submit]');
};
// Test Cashier signs in and locks; Second Cashier signs in online under the lock screen and locks
// the register when she leaves. Resolves on the lock screen, a register two cashiers share.
const lockUnderSecondCashier = async () => {
  await signIn();
  await waitFor('#lock');
  click('#lock');
  await waitFor('#unlock-form');
  click('#show-login');
  await waitFor('#login-panel:not(.hidden)');
  type('#login-form input[name=username]', 'cashier2');
  type('#login-form input[name=password]', 'secret2');
  type('#login-form input[name=pin]', '5678');
  click('#login-form button[type=submit]');
  await waitFor(() => document.querySelector('#lock') &&
      document.querySelector('.topbar .brand div span')?.textContent?.endsWith('Second Cashier'));
  click('#lock');
  await waitFor('#unlock-form');
};
// The cashier's hands on the X server's keyboard and mouse, counting the window's key and button
// releases from the call on (each comes after its press has been handled). Gives `hands(...steps)`:
// each step a selector to click at its centre, or a run of keys (by their X names), each `keyMs`
// after the one before, or a number of milliseconds that the next key or click comes after
// instead; it resolves once the window has handled every one of them.
const typingHands = (keyMs) => {
  const released = {keys: 0, clicks: 0};
  // Shift held for a capital letter is released too, and is not one of the keys counted.
  window.addEventListener('keyup', (event) => event.isTrusted && event.key !== 'Shift' &&
      (released.keys += 1), true);
  window.addEventListener('pointerup', (event) => event.isTrusted && (released.clicks += 1), true);
  const centre = (selector) => {
    const box = document.querySelector(selector).getBoundingClientRect();
    return [box.left + box.width / 2, box.top + box.height / 2];
  };
  return async (...steps) => {
    const events = [];
    let keys = released.keys;
    let clicks = released.clicks;
    let gap = null;
    const after = () => {
      const ms = gap ?? keyMs;
      gap = null;
      return ms;
    };
    for (const step of steps) {
      if (typeof step === 'number') {
        gap = step;
      } else if (Array.isArray(step)) {
        for (const key of step) events.push({key, after: after()});
        keys += step.length;
      } else {
        events.push({click: centre(step), after: after()});
        clicks += 1;
      }
    }
    await desktop.hands(events);
    await waitFor(() => released.keys >= keys && released.clicks >= clicks);
    await bridge.version();
  };
};
// A text's keys by their X names, for typingHands (a Persian letter by its Unicode name, which
// the runner puts on a spare key of the keyboard).
const keysOf = (text) => [...text].map((c) => {
  if (c === ' ') return 'space';
  if (/[A-Za-z0-9]/.test(c)) return c;
  return 'U' + c.codePointAt(0).toString(16).toUpperCase().padStart(4, '0');
});
// The centre of the element `selector` finds, in the view's own pixels, as desktop.hands takes it.
const centreOf = (selector) => {
  const box = document.querySelector(selector).getBoundingClientRect();
  return [box.left + box.width / 2, box.top + box.height / 2];
};
// The page's key presses timed from the call on. Gives `timed(events)`: plays desktop.hands
// events and resolves, once the page has taken each of their keys, with how late the latest one
// reached the page after the X server was due to deliver it (in milliseconds).
const timedKeys = () => {
  const downs = [];  // when the page took each key press, in order
  window.addEventListener('keydown', (event) => event.isTrusted && downs.push(performance.now()),
                          true);
  return async (events) => {
    const start = performance.now();
    const first = downs.length;
    // When the server was due to deliver each key: the sum of the waits before it.
    let due = start;
    const dues = [];
    for (const event of events) {
      due += event.after;
      if (event.key) dues.push(due);
    }
    await desktop.hands(events);
    await waitFor(() => downs.length >= first + dues.length);
    await bridge.version();
    return Math.round(Math.max(...dues.map((when, i) => downs[first + i] - when)));
  };
};
// Runs `run()` with the page kept slow to take its keys, as a busy machine keeps it: every input
// costs it `ms` of work before anything else.
const slowed = async (ms, run) => {
  const busy = () => {
    const end = performance.now() + ms;
    while (performance.now() < end) {
      // busy
    }
  };
  window.addEventListener('input', busy, true);
  try {
    return await run();
  } finally {
    window.removeEventListener('input', busy, true);
  }
};
// Every toast the page shows from the call on, in order, as {text, error}; one that stays up while
// the page changes around it is counted once, and the same text shown again after it went is
// counted again.
const recordToasts = () => {
  const toasts = [];
  let shown = null;  // the toast up now, once recorded
  new MutationObserver(() => {
    const toast = document.querySelector('.toast');
    if (!toast) {
      shown = null;
      return;
    }
    const entry = {text: toast.textContent, error: toast.classList.contains('error')};
    if (shown && shown.text === entry.text && shown.error === entry.error) return;
    toasts.push(entry);
    shown = entry;
  }).observe(document.getElementById('app'), {childList: true, subtree: true});
  return toasts;
};
// Presses the button and gives the text of the first toast shown after it among `toasts` (from
// recordToasts()).
const toastAfterPress = async (toasts, button) => {
  const before = toasts.length;
  click(button);
  await waitFor(() => toasts.length > before);
  return toasts[before].text;
};
)JS";

// Strips spaces, tabs and carriage returns from both ends, so a CRLF flow line "  //@step\r" still
// matches the marker; an all-blank line gives the empty string.
std::string trimmed(std::string_view line) {
  const auto first = line.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = line.find_last_not_of(" \t\r");
  return std::string(line.substr(first, last - first + 1));
}

// Each channel, from 0 to 1, is scaled to 0..255 and rounded, and alpha is dropped. For example
// red 1.0, green 0.5 (127.5, rounded up to 128) and blue 0 give "#ff8000", seven characters plus
// the terminator in the 8-byte buffer.
std::string colour_text(const GdkRGBA& colour) {
  char text[8];
  auto channel = [](double value) { return static_cast<unsigned>(std::lround(value * 255.0)); };
  std::snprintf(text, sizeof text, "#%02x%02x%02x", channel(colour.red), channel(colour.green),
                channel(colour.blue));
  return text;
}

// Answers a reply that waited for the desktop's clipboard text. Only the reply was kept past the
// message's handler: a late answer is sent as text, never as a script value (see the shell's
// script bridge), here the JSON text of the clipboard's text or null.
void on_clipboard_text(GtkClipboard*, const gchar* text, gpointer data) {
  // Takes over the reference that on_record added with webkit_script_message_reply_ref, and drops
  // it once the answer has been sent.
  auto* reply = static_cast<WebKitScriptMessageReply*>(data);
  const nlohmann::json answer = text != nullptr ? nlohmann::json(text) : nlohmann::json();
  // Null text is sent as "null". The prelude's clipboard() parses this text from the rejected
  // post's message, so the page gets the string or null.
  webkit_script_message_reply_return_error_message(reply, answer.dump().c_str());
  webkit_script_message_reply_unref(reply);
}

}  // namespace

// Starts with one empty step, so lines before the first marker form step 0. Each "//@step" or
// "//@reload" line opens a new step and is itself kept out of every body; "//@reload" makes the
// page reload before that step runs. Trace "a\n//@reload\nb": the result is {"a\n", no reload} and
// {"b\n", reload}. Because the loop runs while at <= size, text ending in '\n' adds one more "\n"
// line, and empty text gives one step whose body is "\n".
std::vector<FlowStep> split_flow(std::string_view text) {
  std::vector<FlowStep> steps(1);
  std::size_t at = 0;
  while (at <= text.size()) {
    auto end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    const std::string marker = trimmed(line);
    if (marker == "//@step" || marker == "//@reload") {
      steps.push_back(FlowStep{{}, marker == "//@reload"});
    } else {
      steps.back().body.append(line);
      steps.back().body.push_back('\n');
    }
    at = end + 1;
  }
  return steps;
}

// Returns G_SOURCE_CONTINUE, so it fires every kTickMilliseconds for as long as the loop runs.
// Because it fires only when the main loop is free, the count falls behind wall time whenever the
// loop is held, which is what desktop.ticks() lets the page read.
gboolean WindowRunner::on_tick(gpointer self) {
  ++static_cast<WindowRunner*>(self)->ticks_;
  return G_SOURCE_CONTINUE;
}

// Keeps the runtime for later acts and reports, and starts the tick source, which is passed this
// runner.
void WindowRunner::view_created(ShellRuntime& runtime) {
  runtime_ = &runtime;
  g_timeout_add(kTickMilliseconds, on_tick, this);
  WebKitWebView* view = runtime.view;
  // Also copies the page's console messages to the process's stdout, next to the collected
  // records.
  webkit_settings_set_enable_write_console_messages_to_stdout(webkit_web_view_get_settings(view),
                                                              TRUE);
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  // Injecting into all frames at document start means every document, including each reload and
  // each subframe, reports before its own scripts run.
  WebKitUserScript* script =
      webkit_user_script_new(kCollector, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  // The signal's detail is the handler's name, so only messages to this handler reach on_record.
  const std::string signal = std::string("script-message-with-reply-received::") + kRecordHandler;
  // The handler is registered with reply, so on_record must answer every message; that answer is
  // what resolves the prelude's act() promises.
  g_signal_connect(content, signal.c_str(), G_CALLBACK(on_record), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kRecordHandler,
                                                                         nullptr);
}

// Also refreshes runtime_. A load resumes the flow only when step_finished asked for a reload and
// the run has not finished; any other load starts nothing.
void WindowRunner::page_loaded(ShellRuntime& runtime) {
  runtime_ = &runtime;
  if (!waiting_for_load_ || finished_) return;
  waiting_for_load_ = false;
  run_next_step();
}

// A message that is not a string is answered with null. A string is parsed leniently, and text
// that is not JSON becomes a discarded value, which record then drops.
gboolean WindowRunner::on_record(WebKitUserContentManager*, JSCValue* message,
                                 WebKitScriptMessageReply* reply, gpointer self) {
  JSCContext* context = jsc_value_get_context(message);
  JSCValue* answer = nullptr;
  if (jsc_value_is_string(message)) {
    gchar* text = jsc_value_to_string(message);
    auto* runner = static_cast<WindowRunner*>(self);
    nlohmann::json entry = nlohmann::json::parse(text, nullptr, false);
    g_free(text);
    if (entry.is_object() && entry.value("kind", "") == "act") {
      const std::string act = entry.value("act", "");
      if (act == "ticks") {
        // The only act answered with a value: the tick count as a number.
        answer = jsc_value_new_number(context, static_cast<double>(runner->ticks_));
      } else if (act == "hold") {
        runner->hold_command_thread();
      } else if (act == "release") {
        runner->release_command_thread();
      } else if (act == "clipboard") {
        // The text another program would paste from the desktop's clipboard; answered once the
        // clipboard's owner has given it.
        gtk_clipboard_request_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), on_clipboard_text,
                                   webkit_script_message_reply_ref(reply));
        // Returns without answering: the extra reference keeps the reply alive until
        // on_clipboard_text answers it.
        return TRUE;
      } else {
        runner->act(entry);
      }
    } else {
      runner->record(std::move(entry));
    }
  }
  // All other acts are answered with null once their work has run here, so desktop.close(),
  // press() and pointer() resolve after delivery, and hands() resolves once the events are queued.
  if (answer == nullptr) answer = jsc_value_new_null(context);
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  return TRUE;
}

// Does nothing when the runtime has no command queue. Otherwise it posts a task that blocks the
// queue's thread until release_command_thread opens the gate. The task holds its own shared_ptr,
// so the gate outlives the reset of gate_.
void WindowRunner::hold_command_thread() {
  if (runtime_ == nullptr || !runtime_->config.command_queue) return;
  auto gate = std::make_shared<CommandGate>();
  gate_ = gate;
  runtime_->config.command_queue([gate] {
    std::unique_lock lock(gate->mutex);
    gate->opened.wait(lock, [&] { return gate->open; });
  });
}

// Does nothing when no hold is pending. The flag is set under the mutex before notify_all, so the
// waiting predicate cannot miss it. Resetting gate_ lets a later hold start with a fresh gate.
void WindowRunner::release_command_thread() {
  if (!gate_) return;
  {
    std::lock_guard lock(gate_->mutex);
    gate_->open = true;
  }
  gate_->opened.notify_all();
  gate_.reset();
}

// Entries of kind "csp" go to csp_violations_; console, error, rejection and hands-refusal entries
// all go to console_errors_, and both lists end up in the report.
void WindowRunner::record(nlohmann::json entry) {
  if (!entry.is_object()) return;
  if (entry.value("kind", "") == "csp") {
    csp_violations_.push_back(std::move(entry));
  } else {
    console_errors_.push_back(std::move(entry));
  }
}

// Acts arriving after the window or view is gone, or after the runtime reports it destroyed, are
// dropped without a word.
void WindowRunner::act(const nlohmann::json& what) {
  if (runtime_ == nullptr || runtime_->destroyed || runtime_->window == nullptr ||
      runtime_->view == nullptr) {
    return;
  }
  const std::string kind = what.value("act", "");
  if (kind == "close") {
    // As the window manager does: a delete event on the toplevel, which the shell turns into its
    // close request.
    GdkEvent* event = gdk_event_new(GDK_DELETE);
    // gdk_event_free releases the event's window, so the event takes its own reference first;
    // send_event marks the event as synthesised.
    event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(runtime_->window)));
    event->any.send_event = TRUE;
    gtk_main_do_event(event);
    gdk_event_free(event);
  } else if (kind == "key") {
    press_key(what.value("key", ""));
  } else if (kind == "strike") {
    // The X input helper is made once, for the window's display, by the first strike or pointer
    // act, and is then reused.
    if (!x_input_) x_input_.emplace(gtk_widget_get_display(runtime_->window));
    x_input_->strike(what.value("key", ""));
  } else if (kind == "pointer") {
    send_pointer(what.value("event", ""), what.value("x", 0.0), what.value("y", 0.0));
  } else if (kind == "hands") {
    play_hands(what.value("events", nlohmann::json::array()));
  }
}

// The flow's keys and clicks queued on the X server (XHands); what cannot be queued is the
// step's error, reported by the page's next console line.
void WindowRunner::play_hands(const nlohmann::json& list) {
  // Items that are not objects are skipped. Example: {"click":[10,20],"after":60} becomes a click
  // of button 1 at (10, 20), 60 ms after the event before it.
  std::vector<HandEvent> events;
  for (const nlohmann::json& item : list) {
    if (!item.is_object()) continue;
    HandEvent event;
    event.after_ms = item.value("after", 0u);
    event.button = item.value("button", 1u);
    const nlohmann::json click = item.value("click", nlohmann::json());
    const nlohmann::json down = item.value("down", nlohmann::json());
    const nlohmann::json move = item.value("move", nlohmann::json());
    // Click takes precedence over down, and down over move; a place that is not a two-element
    // array falls through to up, remap or key.
    const nlohmann::json& place = click.is_array() ? click : down.is_array() ? down : move;
    if (place.is_array() && place.size() == 2) {
      event.kind = click.is_array()  ? HandEvent::Kind::click
                   : down.is_array() ? HandEvent::Kind::down
                                     : HandEvent::Kind::move;
      event.x = place[0].get<double>();
      event.y = place[1].get<double>();
    } else if (item.value("up", false)) {
      event.kind = HandEvent::Kind::up;
    } else if (item.value("remap", false)) {
      event.kind = HandEvent::Kind::remap;
    } else {
      // An item matching none of the other kinds becomes a key event, with an empty key when it
      // names none.
      event.key = item.value("key", "");
    }
    events.push_back(std::move(event));
  }
  // play returns a refusal text, empty when everything was queued.
  const std::string refusal = hands_.play(GTK_WIDGET(runtime_->view), events);
  if (!refusal.empty()) record({{"kind", "console"}, {"text", "hands: " + refusal}});
}

// One event of the mouse, made by the X server (its test extension): a move of the pointer to
// (x, y) in the view's pixels, or a press or release of the first button there. The server
// delivers them as from the mouse, through the window manager's frame and the server's grab of
// a held button, so the page and the engine's own parts (its scroll bars) see what a hand does.
void WindowRunner::send_pointer(const std::string& name, double x, double y) {
  // Unknown event names do nothing. The helper is made lazily, as in act.
  if (!x_input_) x_input_.emplace(gtk_widget_get_display(runtime_->window));
  GtkWidget* view = GTK_WIDGET(runtime_->view);
  if (name == "move") {
    x_input_->move(view, x, y);
  } else if (name == "press" || name == "release") {
    // The pointer is brought to (x, y) first, so the press or release happens at that spot, as
    // with a real mouse.
    x_input_->move(view, x, y);
    x_input_->button(name == "press");
  }
}

// A press and release of one key (by its GDK name, e.g. "Escape") through the toplevel to the
// focused view, as the keyboard would deliver them. The page receives trusted key events.
void WindowRunner::press_key(const std::string& name) {
  // An unknown name gives GDK_KEY_VoidSymbol or 0, and then no event is sent.
  const guint keyval = gdk_keyval_from_name(name.c_str());
  if (keyval == GDK_KEY_VoidSymbol || keyval == 0) return;
  GtkWidget* view = GTK_WIDGET(runtime_->view);
  GdkDisplay* display = gtk_widget_get_display(view);
  // Focus moves to the view first, so the events dispatched to its window reach the page.
  gtk_widget_grab_focus(view);
  // GTK maps key events by their hardware code: a synthesised event needs the real one.
  guint16 keycode = 0;
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys,
                                        &count) &&
      count > 0) {
    // The first keymap entry's code is used; a keyval absent from the keymap leaves the keycode at
    // 0.
    keycode = static_cast<guint16>(keys[0].keycode);
  }
  g_free(keys);
  GdkDevice* keyboard = gdk_seat_get_keyboard(gdk_display_get_default_seat(display));
  // The press is sent before the release, each with the seat's keyboard as its device and
  // dispatched at once.
  for (const GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    // Takes its own window reference for the same reason as the close act: gdk_event_free releases
    // it.
    event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(view)));
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = keyval;
    event->key.hardware_keycode = keycode;
    gdk_event_set_device(event, keyboard);
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
}

void WindowRunner::run_next_step() {
  // Finishes with no more steps left, and also when the view is gone; in that case the report's
  // "ok" is false because steps_ falls short.
  if (next_step_ >= options_.steps.size() || runtime_ == nullptr || runtime_->view == nullptr) {
    finish();
    return;
  }
  const FlowStep& step = options_.steps[next_step_];
  // The prelude is repeated before every body, so its helpers exist even after a reload.
  const std::string source = kPrelude + step.body;
  GVariant* arguments = nullptr;
  // The source runs as the body of an async function, so it may await, and its returned value
  // becomes the step's result. Each entry of params becomes a named string argument of that
  // function; for example params {"pin":"1234"} give the body a variable pin equal to "1234".
  if (!options_.params.empty()) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
    for (const auto& [name, value] : options_.params) {
      g_variant_builder_add(&builder, "{sv}", name.c_str(), g_variant_new_string(value.c_str()));
    }
    // ref_sink turns the builder's floating result into a held reference, released once the call
    // has taken the arguments.
    arguments = g_variant_ref_sink(g_variant_builder_end(&builder));
  }
  // Each step gets its own cancellable and timer. When the timer fires it cancels the call, and
  // the step ends through on_step_result with an error.
  step_cancel_ = g_cancellable_new();
  step_timer_ = g_timeout_add_seconds(options_.step_timeout_seconds, on_step_timeout, this);
  webkit_web_view_call_async_javascript_function(
      runtime_->view, source.c_str(), static_cast<gssize>(source.size()), arguments, nullptr,
      nullptr, step_cancel_, on_step_result, this);
  if (arguments != nullptr) g_variant_unref(arguments);
}

gboolean WindowRunner::on_step_timeout(gpointer self) {
  auto* runner = static_cast<WindowRunner*>(self);
  // Clears the id before returning G_SOURCE_REMOVE, so that step_finished does not try to remove a
  // source that is already gone.
  runner->step_timer_ = 0;
  if (runner->step_cancel_ != nullptr) g_cancellable_cancel(runner->step_cancel_);
  return G_SOURCE_REMOVE;
}

void WindowRunner::on_step_result(GObject* source, GAsyncResult* result, gpointer self) {
  auto* runner = static_cast<WindowRunner*>(self);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source),
                                                                          result, &error);
  std::optional<std::string> json;
  std::optional<std::string> failure;
  // A value without JSON text is stored as "null". No value means failure, with GLib's message or
  // a fixed text; this includes a step cancelled by its timeout.
  if (value != nullptr) {
    gchar* text = jsc_value_to_json(value, 0);
    json = text != nullptr ? text : "null";
    g_free(text);
    g_object_unref(value);
  } else {
    failure = error != nullptr ? error->message : "the step gave no result";
  }
  if (error != nullptr) g_error_free(error);
  runner->step_finished(std::move(json), std::move(failure));
}

void WindowRunner::step_finished(std::optional<std::string> json,
                                 std::optional<std::string> error) {
  // Removes the timeout, if it has not fired, and drops the cancellable, so a finished step leaves
  // neither behind.
  if (step_timer_ != 0) g_source_remove(step_timer_);
  step_timer_ = 0;
  g_clear_object(&step_cancel_);
  // Counting before naming the error makes the message one-based: a failure in the first step
  // reads "step 1: ...". A failed step's result is not stored, and the flow stops there.
  ++next_step_;
  if (error) {
    step_error_ = "step " + std::to_string(next_step_) + ": " + *error;
    finish();
    return;
  }
  // Results are parsed leniently; text that is not JSON is stored as a discarded value rather than
  // throwing.
  steps_.push_back(nlohmann::json::parse(*json, nullptr, false));
  // When the next step asks for a reload, the flow waits for page_loaded instead of queuing the
  // step.
  if (next_step_ < options_.steps.size() && options_.steps[next_step_].reload_before) {
    waiting_for_load_ = true;
    if (runtime_ != nullptr && runtime_->view != nullptr) webkit_web_view_reload(runtime_->view);
    return;
  }
  // The next step starts from the idle loop, not from inside this async callback.
  g_idle_add(on_next_step, this);
}

gboolean WindowRunner::on_next_step(gpointer self) {
  static_cast<WindowRunner*>(self)->run_next_step();
  return G_SOURCE_REMOVE;
}

void WindowRunner::finish() {
  // Both run_next_step and step_finished can reach this, and the flag makes the report be written
  // and the run ended only once.
  if (finished_) return;
  finished_ = true;
  if (options_.snapshot.empty() || runtime_ == nullptr || runtime_->view == nullptr) {
    write_report(std::nullopt);
    end_run();
    return;
  }
  // Only the visible region is captured; on_snapshot then writes the report and ends the run.
  webkit_web_view_get_snapshot(runtime_->view, WEBKIT_SNAPSHOT_REGION_VISIBLE,
                               WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr, on_snapshot, this);
}

void WindowRunner::on_snapshot(GObject* source, GAsyncResult* result, gpointer self) {
  auto* runner = static_cast<WindowRunner*>(self);
  GError* error = nullptr;
  cairo_surface_t* surface =
      webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
  std::optional<std::string> written;
  // The parent directories are created first, with errors ignored. The report names the file only
  // when the PNG was written; otherwise "snapshot" is null.
  if (surface != nullptr) {
    std::error_code ignored;
    std::filesystem::create_directories(runner->options_.snapshot.parent_path(), ignored);
    if (cairo_surface_write_to_png(surface, runner->options_.snapshot.c_str()) ==
        CAIRO_STATUS_SUCCESS) {
      written = runner->options_.snapshot.string();
    }
    cairo_surface_destroy(surface);
  }
  if (error != nullptr) g_error_free(error);
  runner->write_report(written);
  runner->end_run();
}

void WindowRunner::write_report(const std::optional<std::string>& snapshot) {
  nlohmann::json report;
  // True only with no step error and a result for every step. Example: three steps with two
  // results give false even with no error, as when the view was gone before the third step.
  report["ok"] = !step_error_ && steps_.size() == options_.steps.size();
  report["result"] = steps_.empty() ? nlohmann::json() : steps_.back();
  report["steps"] = steps_;
  report["step_error"] = step_error_ ? nlohmann::json(*step_error_) : nlohmann::json();
  report["console_errors"] = console_errors_;
  report["csp_violations"] = csp_violations_;
  int width = 0;
  int height = 0;
  std::string title;
  std::string background;
  // With the window or view gone, the size stays 0 by 0, and the title and background stay empty.
  if (runtime_ != nullptr && runtime_->window != nullptr && runtime_->view != nullptr) {
    gtk_window_get_size(GTK_WINDOW(runtime_->window), &width, &height);
    title = gtk_window_get_title(GTK_WINDOW(runtime_->window));
    GdkRGBA colour{};
    webkit_web_view_get_background_color(runtime_->view, &colour);
    background = colour_text(colour);
  }
  report["title"] = title;
  report["width"] = width;
  report["height"] = height;
  report["background"] = background;
  // The direction the toolkit draws its own parts in (a select field's popup list).
  report["direction"] =
      runtime_ != nullptr && runtime_->view != nullptr &&
              gtk_widget_get_direction(GTK_WIDGET(runtime_->view)) == GTK_TEXT_DIR_RTL
          ? "rtl"
          : "ltr";
  report["refused_navigations"] = runtime_ != nullptr ? runtime_->refused_navigations : 0;
  report["snapshot"] = snapshot ? nlohmann::json(*snapshot) : nlohmann::json();
  const std::string text = report.dump(2) + "\n";
  if (options_.report.empty()) {
    // With no report path, the same JSON goes to stdout and is flushed at once.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    return;
  }
  // The report is written beside its target as ".part" and then renamed, so a reader never sees
  // half a report; rename errors are ignored.
  const std::filesystem::path part = options_.report.string() + ".part";
  {
    std::ofstream out(part, std::ios::binary);
    out << text;
  }
  std::error_code ignored;
  std::filesystem::rename(part, options_.report, ignored);
}

void WindowRunner::end_run() {
  if (runtime_ == nullptr || runtime_->destroyed || runtime_->window == nullptr) return;
  // With close_by_request, the shell's own close request is used, the same path the window
  // manager's close takes; otherwise the window is destroyed directly. Nothing happens once the
  // window is gone.
  if (options_.close_by_request) {
    request_close(*runtime_);
  } else {
    gtk_widget_destroy(runtime_->window);
  }
}

}  // namespace zelkor::window_runner

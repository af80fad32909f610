#include "platform/shell/desktop_shell.h"

#include <cstdlib>
#include <string>
#include <utility>

#include "platform/shell/shell_runtime.h"
#include "platform/shell/window_placement.h"

namespace zelkor {
namespace {

void on_window_destroy(GtkWidget*, gpointer data) {
  auto* runtime = static_cast<ShellRuntime*>(data);
  runtime->destroyed = true;
  runtime->window = nullptr;
  runtime->view = nullptr;
  if (gtk_main_level() > 0) gtk_main_quit();
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* runtime = static_cast<ShellRuntime*>(data);
  if (event == WEBKIT_LOAD_FINISHED && runtime->config.observer != nullptr) {
    runtime->config.observer->page_loaded(*runtime);
  }
}

// The window's icon: the themed icon when the theme has it, else the embedded pixels.
void set_window_icon(GtkWindow* window, const ShellWindow& window_spec) {
  GtkIconTheme* theme = gtk_icon_theme_get_default();
  if (!window_spec.icon_name.empty() && theme != nullptr &&
      gtk_icon_theme_has_icon(theme, window_spec.icon_name.c_str())) {
    gtk_window_set_icon_name(window, window_spec.icon_name.c_str());
    return;
  }
  const int size = window_spec.icon_size;
  if (size <= 0 || window_spec.icon_rgba.size() != static_cast<std::size_t>(size) * size * 4) {
    return;
  }
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(window_spec.icon_rgba.data(), GDK_COLORSPACE_RGB,
                                               TRUE, 8, size, size, size * 4, nullptr, nullptr);
  gtk_window_set_icon(window, pixbuf);
  g_object_unref(pixbuf);
}

// The window's own background, painted before the view's first frame: the page's colour, not the
// theme's.
void set_window_background(GtkWidget* window, const std::string& colour) {
  GdkRGBA parsed{};
  if (colour.empty() || !gdk_rgba_parse(&parsed, colour.c_str())) return;
  GtkCssProvider* css = gtk_css_provider_new();
  const std::string rule = "window { background-color: " + colour + "; }";
  gtk_css_provider_load_from_data(css, rule.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
}

// The icon is not needed for the first frame: it is set once the loop is idle.
gboolean set_window_icon_later(gpointer data) {
  auto* runtime = static_cast<ShellRuntime*>(data);
  if (!runtime->destroyed && runtime->window != nullptr) {
    set_window_icon(GTK_WINDOW(runtime->window), runtime->config.window);
  }
  return G_SOURCE_REMOVE;
}

// The work area of the screen the window opens on: the primary monitor's, else the first one's.
ScreenArea opening_screen_area() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return {};
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (monitor == nullptr && gdk_display_get_n_monitors(display) > 0) {
    monitor = gdk_display_get_monitor(display, 0);
  }
  if (monitor == nullptr) return {};
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  return ScreenArea{area.width, area.height};
}

// Each change of the maximised state is kept for the next run.
gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto* runtime = static_cast<ShellRuntime*>(data);
  if ((event->changed_mask & GDK_WINDOW_STATE_MAXIMIZED) != 0 &&
      !runtime->config.window.state_file.empty()) {
    write_maximized(runtime->config.window.state_file,
                    (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0);
  }
  return FALSE;
}

GtkWidget* make_window(const ShellWindow& window_spec) {
  GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(widget);
  gtk_window_set_title(window, window_spec.title.c_str());
  const WindowSize size = fitted_window_size(window_spec, opening_screen_area());
  gtk_window_set_default_size(window, size.width, size.height);
  GdkGeometry hints{};
  hints.min_width = size.min_width;
  hints.min_height = size.min_height;
  gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(window, window_spec.resizable ? TRUE : FALSE);
  gtk_window_set_decorated(window, window_spec.decorations ? TRUE : FALSE);
  if (window_spec.centered) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  if (!window_spec.state_file.empty() && read_maximized(window_spec.state_file)) {
    gtk_window_maximize(window);
  }
  set_window_background(widget, window_spec.background);
  return widget;
}

WebKitWebView* make_view(ShellRuntime& runtime) {
  // The page keeps nothing of its own (no cookies, storage or caches): an ephemeral context
  // writes no web data at all, so the application's data folder is the only one it has.
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  install_file_scheme(runtime, context);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  install_script_bridge(runtime, content);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_javascript(settings, TRUE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, FALSE);

  auto* view =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                   "user-content-manager", content, "settings", settings, nullptr));
  g_object_unref(settings);
  g_object_unref(content);
  g_object_unref(context);
  GdkRGBA background{};
  if (!runtime.config.window.background.empty() &&
      gdk_rgba_parse(&background, runtime.config.window.background.c_str())) {
    webkit_web_view_set_background_color(view, &background);
  }
  return view;
}

}  // namespace

std::string shell_origin(const ShellConfig& config) { return config.scheme + "://" + config.host; }

Expected<void, ShellFailure> run_shell(ShellConfig config) {
  if (!config.program_name.empty()) g_set_prgname(config.program_name.c_str());
  if (!config.application_name.empty()) g_set_application_name(config.application_name.c_str());
  // The page is a flat form that the engine draws well on the processor. Composited drawing
  // would first start OpenGL in this process and in the web process, and on a machine without a
  // GPU driver that is a software renderer compiling its shaders: the largest single cost of the
  // window's start. A value the user has set is kept (0 turns composited drawing back on). Set
  // before the toolkit starts and before the engine starts its processes, which inherit it; no
  // other thread reads the environment meanwhile.
  g_setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", FALSE);
  // Without composited drawing the window draws nothing with OpenGL either, yet the toolkit
  // probes it as it opens the display, loading and starting the OpenGL driver (the software
  // renderer and its compiler on such a machine) before the first window exists. The probe is
  // left out unless the user turned composited drawing back on or chose the toolkit's OpenGL use
  // herself. The engine still starts its own OpenGL once its web process is on its way.
  if (g_strcmp0(g_getenv("WEBKIT_DISABLE_COMPOSITING_MODE"), "0") != 0) {
    g_setenv("GDK_GL", "disable", FALSE);
  }
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = std::getenv("DISPLAY");
    return fail(ShellFailure{ShellStage::display,
                             std::string("cannot open display: ") +
                                 (display != nullptr ? display : "(DISPLAY is not set)")});
  }

  ShellRuntime runtime;
  runtime.config = std::move(config);
  runtime.origin = shell_origin(runtime.config);

  // Before any widget is made: each takes the default direction when it is created.
  if (runtime.config.window.right_to_left) gtk_widget_set_default_direction(GTK_TEXT_DIR_RTL);
  runtime.window = make_window(runtime.config.window);
  runtime.view = make_view(runtime);
  if (runtime.window == nullptr || runtime.view == nullptr) {
    return fail(ShellFailure{ShellStage::window, "the window or its web view was not created"});
  }
  gtk_container_add(GTK_CONTAINER(runtime.window), GTK_WIDGET(runtime.view));
  // The window's input watches the engine's context menus before the lockdown answers them.
  install_window_input(runtime);
  install_lockdown(runtime);
  if (runtime.config.observer != nullptr) runtime.config.observer->view_created(runtime);
  g_signal_connect(runtime.view, "load-changed", G_CALLBACK(on_load_changed), &runtime);
  g_signal_connect(runtime.window, "destroy", G_CALLBACK(on_window_destroy), &runtime);
  g_signal_connect(runtime.window, "window-state-event", G_CALLBACK(on_window_state), &runtime);

  // The page's load starts before the window is shown, since the web process's start is the
  // longest step of all.
  std::string start = runtime.origin + runtime.config.start_path;
  webkit_web_view_load_uri(runtime.view, start.c_str());
  // The dark preference makes the toolkit load its theme again: done while the web process
  // starts and before the window is shown, so it is off the start's path and no frame is drawn
  // in the light theme.
  if (runtime.config.window.dark_theme) {
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);
  }
  gtk_widget_show_all(runtime.window);
  // Setup is the command queue's first job, so it runs while the web process starts and the page
  // loads, and before any command the page sends (none is read before the loop runs). It is
  // posted only now: its first step loads the command side's libraries, and the dynamic loader
  // lets one thread load at a time, while the view's load and the window's showing load the
  // engine's own drawing libraries on this thread.
  start_setup(runtime);
  g_idle_add_full(G_PRIORITY_LOW, set_window_icon_later, &runtime, nullptr);
  gtk_main();
  end_window_input(runtime);
  end_script_bridge(runtime);
  if (runtime.setup_failure) {
    return fail(ShellFailure{ShellStage::setup, std::move(*runtime.setup_failure)});
  }
  return {};
}

}  // namespace zelkor

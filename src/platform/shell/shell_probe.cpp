// The test probe (only when the configuration names a probe script): once the page has loaded,
// the script's body runs in the page as an async function, its JSON result is written with the
// window's title and size and the count of refused navigations to <script>.result.json, a
// snapshot of the view to <script>.png, and then the window is asked to close as the title
// bar's close button does.
#include <cairo.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/shell/shell_runtime.h"

namespace zelkor {
namespace {

struct ProbeRun {
  ShellRuntime* runtime;
  std::string result_json;
};

std::string json_quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out.push_back('\\');
    if (static_cast<unsigned char>(c) < 0x20) continue;
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

std::filesystem::path with_suffix(const std::filesystem::path& script, const char* suffix) {
  return std::filesystem::path(script.string() + suffix);
}

void finish_probe(ProbeRun* run, cairo_surface_t* snapshot) {
  ShellRuntime& runtime = *run->runtime;
  const std::filesystem::path& script = *runtime.config.probe_script;
  if (snapshot != nullptr) {
    cairo_surface_write_to_png(snapshot, with_suffix(script, ".png").c_str());
    cairo_surface_destroy(snapshot);
  }
  int width = 0;
  int height = 0;
  std::string title;
  if (runtime.window != nullptr) {
    gtk_window_get_size(GTK_WINDOW(runtime.window), &width, &height);
    title = gtk_window_get_title(GTK_WINDOW(runtime.window));
  }
  std::ostringstream report;
  report << "{\"probe\":" << run->result_json << ",\"title\":" << json_quoted(title)
         << ",\"width\":" << width << ",\"height\":" << height
         << ",\"refused_navigations\":" << runtime.refused_navigations << "}";
  {
    std::ofstream out(with_suffix(script, ".result.json.part"), std::ios::binary);
    out << report.str();
  }
  std::filesystem::rename(with_suffix(script, ".result.json.part"),
                          with_suffix(script, ".result.json"));
  delete run;
  request_close(runtime);
}

void on_snapshot(GObject* source, GAsyncResult* result, gpointer data) {
  auto* run = static_cast<ProbeRun*>(data);
  GError* error = nullptr;
  cairo_surface_t* surface =
      webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (error != nullptr) g_error_free(error);
  finish_probe(run, surface);
}

void on_probe_result(GObject* source, GAsyncResult* result, gpointer data) {
  auto* run = static_cast<ProbeRun*>(data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source),
                                                                          result, &error);
  if (value != nullptr) {
    gchar* json = jsc_value_to_json(value, 0);
    run->result_json = json != nullptr ? json : "null";
    g_free(json);
    g_object_unref(value);
  } else {
    run->result_json =
        "{\"probe_error\":" + json_quoted(error != nullptr ? error->message : "no result") + "}";
  }
  if (error != nullptr) g_error_free(error);
  if (run->runtime->view == nullptr) {
    finish_probe(run, nullptr);
    return;
  }
  webkit_web_view_get_snapshot(run->runtime->view, WEBKIT_SNAPSHOT_REGION_VISIBLE,
                               WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr, on_snapshot, run);
}

}  // namespace

void start_probe(ShellRuntime& runtime) {
  std::ifstream in(*runtime.config.probe_script, std::ios::binary);
  std::stringstream body;
  body << in.rdbuf();
  std::string source = body.str();
  auto* run = new ProbeRun{&runtime, "null"};
  webkit_web_view_call_async_javascript_function(runtime.view, source.c_str(),
                                                 static_cast<gssize>(source.size()), nullptr,
                                                 nullptr, nullptr, nullptr, on_probe_result, run);
}

}  // namespace zelkor

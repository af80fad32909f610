// The view's lockdown: navigation only within the page's origin (a dropped file or link, or a
// script that sets another address, is refused), no new windows, no web permissions but the
// position, which the user is asked for when the application's page wants it; and the title bar's
// close request, which the page may cancel.
#include <string>

#include "platform/shell/permission_policy.h"
#include "platform/shell/shell_runtime.h"
#include "platform/shell/shell_texts.h"

namespace zelkor {
namespace {

// Every decision is settled here and TRUE is returned, so the engine's own policy never runs. Each
// refused navigation or new window adds one to refused_navigations, which the probe writes into
// its report.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  auto* runtime = static_cast<ShellRuntime*>(data);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(navigation);
      WebKitURIRequest* request = webkit_navigation_action_get_request(action);
      // The address the navigation asks for is checked, so a dropped link or a script setting
      // another address is ignored here.
      if (uri_in_origin(*runtime, webkit_uri_request_get_uri(request))) {
        webkit_policy_decision_use(decision);
      } else {
        ++runtime->refused_navigations;
        webkit_policy_decision_ignore(decision);
      }
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      ++runtime->refused_navigations;
      webkit_policy_decision_ignore(decision);
      return TRUE;
    // Responses are used as they come; only the navigation's address is checked.
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
      webkit_policy_decision_use(decision);
      return TRUE;
  }
  // A decision type the switch does not name is refused.
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// Returning null makes no new view, so the new window never opens; it is counted like a refused
// navigation.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer data) {
  ++static_cast<ShellRuntime*>(data)->refused_navigations;
  return nullptr;
}

// The user's answer to the position question; the request was held until now.
void on_position_answer(GtkDialog* dialog, gint response, gpointer data) {
  // Any response other than yes denies, so closing the dialog without a choice refuses too. The
  // reference taken when the dialog was connected is released here.
  auto* request = static_cast<WebKitPermissionRequest*>(data);
  if (response == GTK_RESPONSE_YES) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  g_object_unref(request);
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// One native yes/no question over the window, answered without blocking the loop.
void ask_for_position(ShellRuntime& runtime, WebKitPermissionRequest* request) {
  // The "%s" format keeps the texts from being read as format strings. With no stock buttons, the
  // two added buttons are the only answers.
  GtkWidget* dialog = gtk_message_dialog_new(
      GTK_WINDOW(runtime.window),
      static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", std::string(kPositionQuestion).c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s",
                                           std::string(kPositionQuestionDetail).c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), std::string(kPositionQuestionTitle).c_str());
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), std::string(kPositionRefuse).c_str(), GTK_RESPONSE_NO,
                         std::string(kPositionAllow).c_str(), GTK_RESPONSE_YES, nullptr);
  // Enter on the dialog refuses, and right-to-left suits the Persian texts.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_NO);
  gtk_widget_set_direction(dialog, GTK_TEXT_DIR_RTL);
  // The extra reference keeps the request alive until the user answers, after this handler has
  // returned.
  g_signal_connect(dialog, "response", G_CALLBACK(on_position_answer), g_object_ref(request));
  gtk_widget_show(dialog);
}

gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request,
                               gpointer data) {
  auto* runtime = static_cast<ShellRuntime*>(data);
  // Only geolocation requests are told apart; every other kind goes to permission_answer as other.
  const PermissionKind kind = WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)
                                  ? PermissionKind::geolocation
                                  : PermissionKind::other;
  const char* uri = webkit_web_view_get_uri(view);
  // A request is denied at once when no window can host the question, or when permission_answer
  // gives anything but ask for this kind and page address. A view with no address is checked as an
  // empty string.
  if (runtime->window == nullptr || runtime->destroyed ||
      permission_answer(kind, uri != nullptr ? uri : "", runtime->origin) !=
          PermissionAnswer::ask) {
    webkit_permission_request_deny(request);
    return TRUE;
  }
  ask_for_position(*runtime, request);
  return TRUE;
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                         gpointer) {
  return TRUE;  // no reload, back or inspector entries
}

void on_close_answer(GObject* source, GAsyncResult* result, gpointer data) {
  auto* runtime = static_cast<ShellRuntime*>(data);
  // Cleared first, so a later close request can ask the page again.
  runtime->close_pending = false;
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  bool cancelled = false;
  if (value != nullptr) {
    // Only a boolean true cancels; a missing value or an error lets the window go.
    cancelled = jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
    g_object_unref(value);
  }
  if (error != nullptr) g_error_free(error);
  // A page that cannot answer never keeps the window open.
  if (!cancelled && !runtime->destroyed && runtime->window != nullptr) {
    gtk_widget_destroy(runtime->window);
  }
}

// Returning TRUE stops GTK from destroying the window itself.
gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
  request_close(*static_cast<ShellRuntime*>(data));
  return TRUE;  // the page decides; on_close_answer destroys the window
}

}  // namespace

void request_close(ShellRuntime& runtime) {
  // A second request while the page is still answering, or one after the window is gone, does
  // nothing.
  if (runtime.destroyed || runtime.close_pending) return;
  runtime.close_pending = true;
  // With no window.__ZELKOR__ the expression is false, so the window closes.
  static constexpr char kAsk[] =
      "(window.__ZELKOR__ && window.__ZELKOR__._closeRequested()) === true";
  // The runtime's address goes with the call, so the runtime must outlive the answer.
  webkit_web_view_evaluate_javascript(runtime.view, kAsk, -1, nullptr, nullptr, nullptr,
                                      on_close_answer, &runtime);
}

// Needs both view and window to exist; each handler gets the runtime's address.
void install_lockdown(ShellRuntime& runtime) {
  g_signal_connect(runtime.view, "decide-policy", G_CALLBACK(on_decide_policy), &runtime);
  g_signal_connect(runtime.view, "create", G_CALLBACK(on_create), &runtime);
  g_signal_connect(runtime.view, "permission-request", G_CALLBACK(on_permission_request), &runtime);
  g_signal_connect(runtime.view, "context-menu", G_CALLBACK(on_context_menu), &runtime);
  g_signal_connect(runtime.window, "delete-event", G_CALLBACK(on_delete_event), &runtime);
}

}  // namespace zelkor

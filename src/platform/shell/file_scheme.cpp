// The custom scheme of the embedded files: every request of the page's origin is answered from
// the file source with the file's media type and, when it has one, its content security policy;
// a request for another host of the scheme is refused.
#include <libsoup/soup.h>

#include <string>

#include "platform/shell/permission_policy.h"
#include "platform/shell/shell_runtime.h"

namespace zelkor {
namespace {

void refuse_request(WebKitURISchemeRequest* request, const char* text) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, text);
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void on_file_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* runtime = static_cast<ShellRuntime*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (!uri_in_origin(*runtime, uri)) {
    refuse_request(request, "not a file of the application");
    return;
  }
  const char* path = webkit_uri_scheme_request_get_path(request);
  std::optional<ShellFile> file = runtime->config.files(path != nullptr ? path : "/");
  if (!file) {
    refuse_request(request, "no such file");
    return;
  }
  // The decoded body moves into the stream's bytes; it is freed with them.
  auto* body = new std::string(std::move(file->body));
  const gsize length = body->size();
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), length, [](gpointer owned) { delete static_cast<std::string*>(owned); }, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);

  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(length));
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, file->media_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", file->media_type.c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  if (file->content_security_policy) {
    soup_message_headers_append(headers, "Content-Security-Policy",
                                file->content_security_policy->c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

}  // namespace

bool uri_in_origin(const ShellRuntime& runtime, const char* uri) {
  return uri != nullptr && uri_in_origin_text(runtime.origin, uri);
}

void install_file_scheme(ShellRuntime& runtime, WebKitWebContext* context) {
  const char* scheme = runtime.config.scheme.c_str();
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  webkit_web_context_register_uri_scheme(context, scheme, on_file_request, &runtime, nullptr);
}

}  // namespace zelkor

/*
 * Decides each permission request by comparing the page's address, as text, with the view's
 * origin: only a position request from a page of that origin is put to the user.
 */
#include "platform/shell/permission_policy.h"

namespace zelkor {

bool uri_in_origin_text(std::string_view origin, std::string_view uri) {
  if (origin.empty() || uri.substr(0, origin.size()) != origin) return false;
  if (uri.size() == origin.size()) return true;
  const char next = uri[origin.size()];
  return next == '/' || next == '?' || next == '#';
}

PermissionAnswer permission_answer(PermissionKind kind, std::string_view page_uri,
                                   std::string_view origin) {
  if (kind != PermissionKind::geolocation) return PermissionAnswer::refuse;
  return uri_in_origin_text(origin, page_uri) ? PermissionAnswer::ask : PermissionAnswer::refuse;
}

}  // namespace zelkor

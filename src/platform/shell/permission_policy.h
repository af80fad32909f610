// The view's answer to the web permissions a page asks for, decided from what is asked and by
// which page, as a browser does by default for the position: the user is asked, once per request,
// when the application's own page asks for it; every other permission, and any request from a page
// of another origin, is refused without asking.
// Pure functions; safe from any thread.
#pragma once

#include <string_view>

namespace zelkor {

enum class PermissionKind {
  geolocation,  // the device's position
  other,        // notifications, media devices, pointer lock, storage access, ...
};

enum class PermissionAnswer {
  ask,     // a native yes/no question to the user decides
  refuse,  // refused at once
};

// True when `uri` belongs to `origin` (scheme://host): the origin itself or followed by "/", "?"
// or "#".
bool uri_in_origin_text(std::string_view origin, std::string_view uri);

// The answer to a request of `kind` from the page at `page_uri` in a view of `origin`.
PermissionAnswer permission_answer(PermissionKind kind, std::string_view page_uri,
                                   std::string_view origin);

}  // namespace zelkor

/*
 * Starts libcurl's global state once per process; std::call_once makes concurrent first callers
 * wait for the one that runs, and every call reports that stored status.
 */
#include "api/http_library.h"

#include <curl/curl.h>

#include <mutex>
#include <string>

#include "api/api_texts.h"

namespace zelkor {

Result<void> init_http_library() {
  static std::once_flag once;
  static CURLcode status = CURLE_OK;
  std::call_once(once, [] { status = curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (status != CURLE_OK) {
    return fail(AppError::network(
        std::string(kRequestNotSentText),
        std::string("the HTTP library failed to start: ") + curl_easy_strerror(status))
        .with_delivery(Delivery::not_sent));
  }
  return {};
}

}  // namespace zelkor

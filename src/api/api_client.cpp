#include "api/api_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <new>
#include <utility>

#include "api/answer_decoding.h"
#include "api/api_texts.h"
#include "core/json_text.h"

namespace zelkor {
namespace {

constexpr const char* kUserAgent = "ZelkorPOS/1.0";

struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

struct MimeDeleter {
  void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};
using Mime = std::unique_ptr<curl_mime, MimeDeleter>;

// Where libcurl's pieces of the answer body go, and whether they passed the bound.
struct BodySink {
  std::string* body = nullptr;
  std::size_t limit = 0;
  bool too_large = false;
};

// libcurl hands the answer body over in pieces; a piece past the bound, or one that cannot be
// stored, aborts the transfer.
extern "C" size_t append_body(char* data, size_t size, size_t count, void* target) {
  auto* sink = static_cast<BodySink*>(target);
  const size_t bytes = size * count;
  if (bytes > sink->limit - sink->body->size()) {
    sink->too_large = true;
    return 0;
  }
  try {
    sink->body->append(data, bytes);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return bytes;
}

// The cashier's words for why a request got no answer. `sent`: the request went out, so a
// failure that names no earlier cause says the server may have carried it out.
std::string_view failure_text(CURLcode code, bool sent) {
  // Once the request is out, only a time-out or a cut link say more than that it may have
  // arrived; nothing after it says it was not sent.
  if (sent && code != CURLE_OPERATION_TIMEDOUT && code != CURLE_GOT_NOTHING &&
      code != CURLE_SEND_ERROR && code != CURLE_RECV_ERROR && code != CURLE_PARTIAL_FILE) {
    return kAnswerLostText;
  }
  switch (code) {
    case CURLE_COULDNT_CONNECT:
      return kServerUnreachableText;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return kServerNotFoundText;
    case CURLE_OPERATION_TIMEDOUT:
      return kServerTimedOutText;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
      return kSecureLinkFailedText;
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
      return kLinkCutText;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return kServerAddressInvalidText;
    default:
      return kRequestNotSentText;
  }
}

// The failures that come before any connection carried a byte of the request: no connection,
// no address, no secure link, an address the client refuses.
bool never_connected(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return true;
    default:
      return false;
  }
}

// The failure in Persian; libcurl's English description goes with it as the detail.
AppError curl_failure(CURLcode code, const char* detail, bool sent = false) {
  std::string text = curl_easy_strerror(code);
  if (detail != nullptr && detail[0] != '\0') {
    text += ": ";
    std::string_view extra(detail);
    while (!extra.empty() && (extra.back() == '\n' || extra.back() == '\r')) extra.remove_suffix(1);
    text += extra;
  }
  // A connection that was never made carried nothing: the server was not reached. Whatever
  // went out otherwise, no answer said what became of it.
  return AppError::network(std::string(failure_text(code, sent)), std::move(text))
      .with_delivery(!sent && never_connected(code) ? Delivery::unreached : Delivery::lost);
}

AppError answer_too_large(std::size_t limit) {
  // The server answered, but what it said was never read: the request may have been carried out.
  return AppError::protocol(std::string(kAnswerTooLargeText))
      .with_detail("the answer's body is larger than " + std::to_string(limit) + " bytes")
      .with_delivery(Delivery::lost);
}

}  // namespace

struct ApiClient::Handle {
  CURL* curl = nullptr;
  ~Handle() {
    if (curl != nullptr) curl_easy_cleanup(curl);
  }
};

ApiClient::ApiClient(std::string base, std::unique_ptr<Handle> handle, HttpTimeouts timeouts)
    : base_(std::move(base)), handle_(std::move(handle)), timeouts_(timeouts) {}
ApiClient::ApiClient(ApiClient&&) noexcept = default;
ApiClient& ApiClient::operator=(ApiClient&&) noexcept = default;
ApiClient::~ApiClient() = default;

bool header_value_unsafe(std::string_view value) {
  for (unsigned char c : value) {
    if ((c < 0x20 && c != '\t') || c == 0x7F) return true;
  }
  return false;
}

Result<ApiClient> new_api_client(std::string_view base, HttpTimeouts timeouts) {
  auto handle = std::make_unique<ApiClient::Handle>();
  handle->curl = curl_easy_init();
  if (handle->curl == nullptr) {
    return fail(
        AppError::network(std::string(kRequestNotSentText), "the HTTP client could not be built")
            .with_delivery(Delivery::not_sent));
  }
  while (!base.empty() && base.back() == '/') base.remove_suffix(1);
  return ApiClient(std::string(base), std::move(handle), timeouts);
}

Result<HttpAnswer> ApiClient::send(const HttpRequest& request) {
  if (request.bearer_token && header_value_unsafe(*request.bearer_token)) {
    return fail(AppError::network(std::string(kRequestNotSentText),
                                  "the bearer token holds a control character; nothing was sent")
                    .with_delivery(Delivery::not_sent));
  }
  // A form part's name and file name go into its header lines, which libcurl does not guard.
  if (request.form) {
    for (const FormPart& part : *request.form) {
      if (header_value_unsafe(part.name) ||
          (part.file_name && header_value_unsafe(*part.file_name)) ||
          (part.media_type && header_value_unsafe(*part.media_type))) {
        return fail(AppError::network(
                        std::string(kRequestNotSentText),
                        "a form part's name or file name holds a control character; nothing was sent")
                        .with_delivery(Delivery::not_sent));
      }
    }
  }
  CURL* curl = handle_->curl;
  char detail[CURL_ERROR_SIZE] = {};
  HttpAnswer answer;
  const std::string url = base_ + request.path;
  Slist headers;
  Mime mime;
  // Every option is set again for each request, and none of this request's buffers stays
  // attached to the handle once they are gone; a reset keeps the idle connections.
  curl_easy_reset(curl);
  struct ResetOnExit {
    CURL* curl;
    ~ResetOnExit() { curl_easy_reset(curl); }
  } reset_on_exit{curl};

  CURLcode set = CURLE_OK;
  auto option = [&](CURLoption opt, auto value) {
    if (set == CURLE_OK) set = curl_easy_setopt(curl, opt, value);
  };
  option(CURLOPT_ERRORBUFFER, detail);
  option(CURLOPT_NOSIGNAL, 1L);
  option(CURLOPT_URL, url.c_str());
  option(CURLOPT_PROTOCOLS_STR, "http,https");
  option(CURLOPT_FOLLOWLOCATION, 0L);
  option(CURLOPT_SSL_VERIFYPEER, 1L);
  option(CURLOPT_SSL_VERIFYHOST, 2L);
  option(CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  option(CURLOPT_USERAGENT, kUserAgent);
  std::chrono::milliseconds total =
      request.total_timeout ? std::min(*request.total_timeout, timeouts_.total) : timeouts_.total;
  if (deadline_) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        *deadline_ - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      return fail(AppError::network(std::string(kServerTimedOutText),
                                    "the work's time budget was spent before this request")
                      .with_delivery(Delivery::not_sent));
    }
    total = std::min(total, left);
  }
  option(CURLOPT_TIMEOUT_MS, static_cast<long>(total.count()));
  option(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts_.connect.count()));
  BodySink sink{&answer.body, kMaxAnswerBytes};
  option(CURLOPT_WRITEFUNCTION, &append_body);
  option(CURLOPT_WRITEDATA, static_cast<void*>(&sink));
  // A declared length above the bound is refused before any of the body is read.
  option(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxAnswerBytes));

  auto add_header = [&](const std::string& line) {
    curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
    if (grown == nullptr) return false;
    static_cast<void>(headers.release());
    headers.reset(grown);
    return true;
  };
  bool headers_ok = true;
  if (request.bearer_token)
    headers_ok &= add_header("Authorization: Bearer " + *request.bearer_token);
  // A server that never answers "100 Continue" would otherwise stall every larger body.
  headers_ok &= add_header("Expect:");

  if (request.method == HttpMethod::get) {
    option(CURLOPT_HTTPGET, 1L);
  } else if (request.form) {
    mime.reset(curl_mime_init(curl));
    if (!mime)
      return fail(AppError::network(std::string(kRequestNotSentText),
                                    "the multipart form could not be built")
                      .with_delivery(Delivery::not_sent));
    for (const FormPart& part : *request.form) {
      curl_mimepart* field = curl_mime_addpart(mime.get());
      if (field == nullptr)
        return fail(AppError::network(std::string(kRequestNotSentText),
                                      "the multipart form could not be built")
                        .with_delivery(Delivery::not_sent));
      CURLcode code = curl_mime_name(field, part.name.c_str());
      if (code == CURLE_OK) code = curl_mime_data(field, part.data.data(), part.data.size());
      if (code == CURLE_OK && part.file_name) {
        code = curl_mime_filename(field, part.file_name->c_str());
      }
      if (code == CURLE_OK && part.media_type) {
        code = curl_mime_type(field, part.media_type->c_str());
      }
      if (code != CURLE_OK) return fail(curl_failure(code, nullptr));
    }
    option(CURLOPT_MIMEPOST, mime.get());
  } else {
    // The body text lives in the request, which outlasts the transfer.
    static const std::string kNoBody;
    const std::string& body = request.json_body ? *request.json_body : kNoBody;
    option(CURLOPT_POST, 1L);
    option(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    option(CURLOPT_POSTFIELDS, body.c_str());
    if (request.json_body) headers_ok &= add_header("Content-Type: application/json");
  }
  if (!headers_ok)
    return fail(AppError::network(std::string(kRequestNotSentText),
                                  "the request headers could not be built")
                    .with_delivery(Delivery::not_sent));
  option(CURLOPT_HTTPHEADER, headers.get());
  if (set != CURLE_OK) return fail(curl_failure(set, nullptr));

  const CURLcode code = curl_easy_perform(curl);
  if (sink.too_large || code == CURLE_FILESIZE_EXCEEDED)
    return fail(answer_too_large(kMaxAnswerBytes));
  if (code != CURLE_OK) {
    long sent_bytes = 0;
    if (curl_easy_getinfo(curl, CURLINFO_REQUEST_SIZE, &sent_bytes) != CURLE_OK) sent_bytes = 0;
    return fail(curl_failure(code, detail, sent_bytes > 0));
  }
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  answer.status = static_cast<std::uint16_t>(status);
  return answer;
}

Result<nlohmann::json> get_json(ApiClient& client, std::string_view token, std::string_view path) {
  HttpRequest request;
  request.method = HttpMethod::get;
  request.path = std::string(path);
  request.bearer_token = std::string(token);
  const HttpAnswer answer = ZELKOR_TRY(client.send(request));
  return decode_envelope(answer);
}

Result<nlohmann::json> post_json(ApiClient& client, std::string_view token, std::string_view path,
                                 nlohmann::json body) {
  HttpRequest request;
  request.method = HttpMethod::post;
  request.path = std::string(path);
  request.bearer_token = std::string(token);
  request.json_body = ZELKOR_TRY(write_json_text(body));
  const HttpAnswer answer = ZELKOR_TRY(client.send(request));
  return decode_envelope(answer);
}

}  // namespace zelkor

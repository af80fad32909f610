// The local print server's Persian answer texts. Constants only; safe from any thread.
#pragma once

#include <string_view>

namespace zelkor {

// a print request without content
inline constexpr std::string_view kEmptyContentText = "محتوای چاپ خالی است.";
// a request without the print token
inline constexpr std::string_view kTokenRefusedText = "توکن سرور چاپ محلی معتبر نیست.";
// a path the server does not serve
inline constexpr std::string_view kRouteNotFoundText = "مسیر یافت نشد.";
// a print request with more than one Content-Length header: which one frames the body is not
// sure, so nothing of it is printed
inline constexpr std::string_view kLengthRepeatedText = "طول محتوای چاپ بیش از یک بار آمده است.";
// a body above the content limit
inline constexpr std::string_view kContentTooLargeText = "محتوای چاپ بیش از حد بزرگ است.";
// a request head above the head limit
inline constexpr std::string_view kHeadTooLargeText = "هدر درخواست بزرگ است.";

}  // namespace zelkor

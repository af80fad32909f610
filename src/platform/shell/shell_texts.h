// The Persian texts the shell itself shows: the question asked when the page wants the device's
// position.
#pragma once

#include <string_view>

namespace zelkor {

inline constexpr std::string_view kPositionQuestionTitle = "دسترسی به موقعیت مکانی";
inline constexpr std::string_view kPositionQuestion =
    "این برنامه می\u200cخواهد موقعیت مکانی این دستگاه را بداند.";
inline constexpr std::string_view kPositionQuestionDetail =
    "اگر اجازه دهید، موقعیت فقط برای همین درخواست به صفحهٔ برنامه داده می\u200cشود.";
inline constexpr std::string_view kPositionAllow = "اجازه می\u200cدهم";
inline constexpr std::string_view kPositionRefuse = "اجازه نمی\u200cدهم";

}  // namespace zelkor

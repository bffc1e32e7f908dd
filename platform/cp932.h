// Conversion between the UTF-8 the game keeps in memory and the Japanese code page (CP932)
// of its text files.
#pragma once

#include <string>
#include <string_view>

namespace v6 {

// Characters that CP932 cannot hold become '?'.
std::string Utf8ToCp932(std::string_view utf8);
// Bytes that are not valid CP932 become '?'.
std::string Cp932ToUtf8(std::string_view cp932);

}  // namespace v6

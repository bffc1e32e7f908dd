// The lines of one text file compiled into the program ("story", "en/story"): every line
// that is not empty and does not start with '#'.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace v6::content {

std::vector<std::string> ProseLines(std::string_view file);

}  // namespace v6::content

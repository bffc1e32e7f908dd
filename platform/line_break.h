// Breaking a paragraph into lines no wider than a box, as the old desktop's memos and
// labels do with word wrap on: after spaces, or between any two Japanese characters, but
// never so that a closing mark, a small kana or a length mark starts a line, or an
// opening bracket ends one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/canvas.h"

namespace v6 {

// False for the characters that must not begin a line: closing brackets and quotes, the
// comma and full stop, ！ and ？, the iteration marks (々, ゝ), the length mark ー, the
// small kana (っ, ャ, ...) and the leaders (…).
bool MayStartLine(char32_t c);
// False for the opening brackets and quotes, which must not end a line.
bool MayEndLine(char32_t c);

// The lines of one paragraph (no line breaks in it) in this font at this width. A break
// never falls inside a run of ASCII letters and digits unless one such word alone is too
// wide; a break the rules forbid moves back to the last one they allow on the line. The
// spaces at a break are dropped. Width 0 or less gives one character a line.
std::vector<std::string> BreakLines(std::string_view paragraph, const Font& font, int width);

}  // namespace v6

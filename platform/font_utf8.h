// Reading code points out of UTF-8 text, for the text renderer, Windows' code page
// conversion and the check of the best runs' table: bytes that do not form a valid sequence
// (stray continuations, overlong forms, surrogates, values past U+10FFFF) are no character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace v6 {

// The length of the UTF-8 character that starts at s[0] and its code point; 0 when the
// bytes there are not a whole, shortest, valid character.
inline size_t Utf8Char(std::string_view s, char32_t& code) {
  if (s.empty()) return 0;
  const auto b = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  const uint8_t lead = b(0);
  size_t n = 0;
  char32_t least = 0;
  if (lead < 0x80) {
    code = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    n = 2, code = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    n = 3, code = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    n = 4, code = lead & 0x07, least = 0x10000;
  } else {
    return 0;  // a continuation byte or an impossible lead byte
  }
  if (s.size() < n) return 0;
  for (size_t i = 1; i < n; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (b(i) & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return n;
}

// The valid code points of a text in turn, the bytes of no character skipped.
class Utf8Reader {
 public:
  explicit Utf8Reader(std::string_view text) : text_(text) {}

  // The next valid code point, or nothing at the end of the text.
  std::optional<char32_t> Next() {
    while (at_ < text_.size()) {
      char32_t code = 0;
      const size_t n = Utf8Char(text_.substr(at_), code);
      // A bad lead byte is skipped alone: what follows it is read afresh.
      at_ += n == 0 ? 1 : n;
      if (n != 0) return code;
    }
    return std::nullopt;
  }

 private:
  std::string_view text_;
  size_t at_ = 0;
};

}  // namespace v6

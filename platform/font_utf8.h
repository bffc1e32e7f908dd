// Reading code points out of UTF-8 text for the text renderer: bytes that do not form a valid
// sequence (stray continuations, overlong forms, surrogates, values past U+10FFFF) are skipped.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace v6 {

class Utf8Reader {
 public:
  explicit Utf8Reader(std::string_view text) : text_(text) {}

  // The next valid code point, or nothing at the end of the text.
  std::optional<char32_t> Next() {
    while (at_ < text_.size()) {
      const uint8_t lead = static_cast<uint8_t>(text_[at_]);
      if (lead < 0x80) {
        ++at_;
        return lead;
      }
      int extra = 0;
      char32_t code = 0, least = 0;
      if ((lead & 0xE0) == 0xC0) {
        extra = 1, code = lead & 0x1F, least = 0x80;
      } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, code = lead & 0x0F, least = 0x800;
      } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, code = lead & 0x07, least = 0x10000;
      } else {
        ++at_;  // a continuation byte or an impossible lead byte
        continue;
      }
      size_t i = 1;
      for (; i <= static_cast<size_t>(extra); ++i) {
        if (at_ + i >= text_.size()) break;
        const uint8_t next = static_cast<uint8_t>(text_[at_ + i]);
        if ((next & 0xC0) != 0x80) break;
        code = (code << 6) | (next & 0x3F);
      }
      if (i <= static_cast<size_t>(extra) || code < least || code > 0x10FFFF ||
          (code >= 0xD800 && code <= 0xDFFF)) {
        ++at_;  // skip the bad lead byte only; what follows is read afresh
        continue;
      }
      at_ += i;
      return code;
    }
    return std::nullopt;
  }

 private:
  std::string_view text_;
  size_t at_ = 0;
};

}  // namespace v6

// CP932 conversion through Windows' own code page 932, one character at a time so that a
// character it cannot convert becomes one '?' and the rest goes on, as on Linux.
#include <windows.h>

#include "platform/cp932.h"

namespace v6 {
namespace {

// The length of the UTF-8 character that starts at s[0] and its code point; 0 when the
// bytes there are not a whole, shortest, valid character.
size_t Utf8Char(std::string_view s, char32_t& code) {
  const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = b(0);
  size_t n = 0;
  char32_t min = 0;
  if (lead < 0x80) {
    code = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    n = 2, code = lead & 0x1F, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    n = 3, code = lead & 0x0F, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    n = 4, code = lead & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (s.size() < n) return 0;
  for (size_t i = 1; i < n; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (b(i) & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return n;
}

void AppendUtf8(std::string& out, const wchar_t* w, int n) {
  char buf[16];
  const int len = WideCharToMultiByte(CP_UTF8, 0, w, n, buf, sizeof buf, nullptr, nullptr);
  out.append(buf, static_cast<size_t>(len));
}

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

}  // namespace

std::string Utf8ToCp932(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    char32_t code = 0;
    const size_t n = Utf8Char(utf8, code);
    if (n == 0) {
      // A broken character: one '?', and on past its first byte and the continuation
      // bytes that follow it.
      out.push_back('?');
      utf8.remove_prefix(1);
      while (!utf8.empty() && (static_cast<unsigned char>(utf8[0]) & 0xC0) == 0x80) {
        utf8.remove_prefix(1);
      }
      continue;
    }
    utf8.remove_prefix(n);
    if (code < 0x80) {
      out.push_back(static_cast<char>(code));
      continue;
    }
    wchar_t w[2];
    int wn = 1;
    if (code >= 0x10000) {
      w[0] = static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10));
      w[1] = static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
      wn = 2;
    } else {
      w[0] = static_cast<wchar_t>(code);
    }
    // No "best fit": a character the code page lacks is not swapped for a look-alike.
    char buf[8];
    BOOL used_default = FALSE;
    const int len = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, w, wn, buf, sizeof buf, nullptr,
                                        &used_default);
    if (len <= 0 || used_default) {
      out.push_back('?');
    } else {
      out.append(buf, static_cast<size_t>(len));
    }
  }
  return out;
}

std::string Cp932ToUtf8(std::string_view cp932) {
  std::string out;
  out.reserve(cp932.size() * 3 / 2 + 4);
  size_t i = 0;
  while (i < cp932.size()) {
    const unsigned char c = static_cast<unsigned char>(cp932[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    const int n = IsLeadByte(c) && i + 1 < cp932.size() ? 2 : 1;
    wchar_t w[2];
    const int wn = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, cp932.data() + i, n, w, 2);
    if (wn <= 0) {
      // Not a character of the code page: one '?', and on past its first byte.
      out.push_back('?');
      ++i;
      continue;
    }
    AppendUtf8(out, w, wn);
    i += static_cast<size_t>(n);
  }
  return out;
}

}  // namespace v6

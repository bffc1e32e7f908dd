// CP932 conversion through Windows' own code page 932, one character at a time so that a
// character it cannot convert becomes one '?' and the rest goes on, as on Linux.
#include <windows.h>

#include "platform/cp932.h"
#include "platform/font_utf8.h"

namespace v6 {
namespace {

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

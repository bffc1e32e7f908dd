// CP932 conversion through iconv, one character at a time past any it cannot convert.
#include "platform/cp932.h"

#include <iconv.h>

#include <cerrno>

namespace v6 {
namespace {

std::string Convert(std::string_view in, const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
  std::string out;
  out.reserve(in.size() * 3 / 2 + 4);
  char* src = const_cast<char*>(in.data());
  size_t src_left = in.size();
  char buf[256];
  while (src_left > 0) {
    char* dst = buf;
    size_t dst_left = sizeof buf;
    const size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
    out.append(buf, static_cast<size_t>(dst - buf));
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      // An unconvertible or broken character: one '?' and on past its first byte; a UTF-8
      // character's continuation bytes are skipped with it.
      out.push_back('?');
      ++src, --src_left;
      if (std::string_view(from) == "UTF-8") {
        while (src_left > 0 && (static_cast<unsigned char>(*src) & 0xC0) == 0x80) ++src, --src_left;
      }
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

}  // namespace

std::string Utf8ToCp932(std::string_view utf8) { return Convert(utf8, "CP932", "UTF-8"); }
std::string Cp932ToUtf8(std::string_view cp932) { return Convert(cp932, "UTF-8", "CP932"); }

}  // namespace v6

// CP932 conversion through iconv, one character at a time past any it cannot convert.
#include <iconv.h>

#include <cerrno>

#include "platform/cp932.h"

namespace v6 {
namespace {

// An open conversion per direction and thread, kept: score pop-ups measure their text in
// the Japanese code page every frame.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    return cd_;
  }

 private:
  iconv_t cd_;
};

std::string Convert(std::string_view in, Converter& converter, bool from_utf8) {
  if (!converter.ok()) return std::string(in);
  iconv_t cd = converter.get();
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
      if (from_utf8) {
        while (src_left > 0 && (static_cast<unsigned char>(*src) & 0xC0) == 0x80) ++src, --src_left;
      }
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  return out;
}

}  // namespace

std::string Utf8ToCp932(std::string_view utf8) {
  thread_local Converter converter("CP932", "UTF-8");
  return Convert(utf8, converter, true);
}
std::string Cp932ToUtf8(std::string_view cp932) {
  thread_local Converter converter("UTF-8", "CP932");
  return Convert(cp932, converter, false);
}

}  // namespace v6

// The Japanese code page conversion: text the records and pop-ups hold, characters it
// cannot carry, and conversions after a failed one.
#include "platform/cp932.h"

#include <gtest/gtest.h>

#include <string>

namespace v6 {
namespace {

TEST(Cp932, ConvertsBothWaysAndMarksWhatItCannotCarry) {
  struct Case {
    const char* what;
    std::string utf8, cp932;
  };
  const Case cases[] = {
      {"ascii", "12345pt", "12345pt"},
      {"kana and kanji", "ショットUP覚醒", "\x83\x56\x83\x87\x83\x62\x83\x67UP\x8a\x6f\x90\xc1"},
      {"half-width kana take one byte", "\xef\xbd\xb6", "\xb6"},
      {"a character outside the code page",
       "a\xf0\x9f\x98\x80"
       "b",
       "a?b"},
      {"broken UTF-8",
       "a\xe3\x82"
       "b",
       "a?b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToCp932(c.utf8), c.cp932) << c.what;
    // Every conversion starts clean, whatever the one before it met.
    EXPECT_EQ(Utf8ToCp932("ロビン"), "\x83\x8d\x83\x72\x83\x93") << "after " << c.what;
  }
  EXPECT_EQ(Cp932ToUtf8("\x83\x8d\x83\x72\x83\x93 2"), "ロビン 2");
  EXPECT_EQ(Cp932ToUtf8("a\x83"), "a?");  // a lead byte at the end
  EXPECT_EQ(Cp932ToUtf8("\x83\x8d"), "ロ");
}

}  // namespace
}  // namespace v6

// The music notation compiler against hand-assembled MIDI files, and its error reports.
#include "tools/content/mml.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace {

// Bytes written as hex pairs; '#' starts a comment that runs to the end of the line.
std::vector<uint8_t> HexBytes(const std::string& text) {
  std::vector<uint8_t> out;
  std::string digits;
  bool comment = false;
  for (char c : text) {
    if (c == '\n') comment = false;
    if (c == '#') comment = true;
    // Skipping every non-digit lets pairs be spaced freely: "4D 54" gives 0x4D, 0x54. The comment
    // test has to come first, since letters a to f in a remark would otherwise count as digits.
    if (comment || !std::isxdigit(static_cast<unsigned char>(c))) continue;
    digits += c;
    if (digits.size() == 2) {
      out.push_back(static_cast<uint8_t>(std::stoi(digits, nullptr, 16)));
      digits.clear();
    }
  }
  // A lone digit left at the end is dropped without an error, so a fixture needs an even number of
  // digits.
  return out;
}

TEST(MmlCompiler, MatchesHandAssembledFiles) {
  for (const char* name : {"lengths", "ties", "parts"}) {
    SCOPED_TRACE(name);
    std::string base = v6test::FixturePath(std::string("content/mml/") + name);
    std::string error;
    std::vector<uint8_t> got = v6::gen::MmlToSmf(v6test::ReadText(base + ".mml"), "t", &error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(got, HexBytes(v6test::ReadText(base + ".hex")));
  }
}

TEST(MmlCompiler, ReadsItsOwnOutputBack) {
  std::string error;
  std::vector<uint8_t> smf = v6::gen::MmlToSmf(
      "track a\nt120 o4 l4 [c e g >c<]4 c1\ntrack b drums\n[(kh) h s h]5\n", "x", &error);
  v6::gen::SmfInfo info = v6::gen::ReadSmf(smf);
  ASSERT_TRUE(info.ok) << info.error;
  EXPECT_EQ(info.format, 1);
  EXPECT_EQ(info.track_count, 3);
  // Track a plays four notes four times and one more, 17; the drum loop has a chord of two and
  // three single hits, five notes played five times, 25.
  EXPECT_EQ(info.notes, 17 + 25);
  EXPECT_EQ(info.unmatched_notes, 0);
  EXPECT_TRUE(info.uses_drum_channel);
  // Four bars of quarter notes and a whole note make five bars, at 480 ticks a quarter.
  EXPECT_EQ(info.end_tick, 5 * 1920);
  EXPECT_DOUBLE_EQ(info.seconds, 10.0);  // five bars of 4/4 at 120 a minute
}

TEST(MmlCompiler, ReportsTheLineOfAMistake) {
  struct Case {
    const char* source;
    const char* error_start;
  };
  const Case cases[] = {
      {"c4 d4\n", "line 1: notes before the first track line"},
      {"track a\nc4\n[d e\n", "line 3: no closing ]"},
      {"track a\nc4 d4]\n", "line 2: unmatched ']'"},
      {"track a\n\nc7\n", "line 3: length does not divide a whole"},
      {"track a\nc4 x\n", "line 2: unknown command 'x'"},
      {"track a\no9 b4\n", "line 2: note out of range"},
      {"track a\n[c:d:e]\n", "line 2: two colons in one loop"},
      {"track a drums\nb4\n", "line 2: unknown command 'b'"},
      {"", "line 1: no tracks"},
  };
  for (const Case& c : cases) {
    v6::gen::MmlResult r = v6::gen::CompileMml(c.source, "t");
    EXPECT_FALSE(r.ok) << c.source;
    // rfind from position 0 matches only at the start, so a message may carry more text after the
    // expected words.
    EXPECT_EQ(r.error.rfind(c.error_start, 0), 0u) << c.source << " gave: " << r.error;
  }
}

TEST(SmfReader, RejectsBrokenFiles) {
  std::vector<uint8_t> good = v6::gen::MmlToSmf("track a\nc4 d4\n", "t");
  // The undamaged file must read well first, or the refusals below would prove nothing about the
  // damage.
  ASSERT_TRUE(v6::gen::ReadSmf(good).ok);
  std::vector<uint8_t> cut(good.begin(), good.end() - 6);
  std::vector<uint8_t> no_end = good;
  // The file ends in FF 2F 00, so the second byte from the end is the meta type; with length 0 the
  // text event is still well formed, and only the track's end is missing.
  no_end.at(no_end.size() - 2) = 0x01;  // the end-of-track meta becomes a text event
  std::vector<uint8_t> bad_magic = good;
  bad_magic[0] = 'X';
  for (const auto& bytes : {cut, no_end, bad_magic}) {
    EXPECT_FALSE(v6::gen::ReadSmf(bytes).ok);
  }
}

}  // namespace

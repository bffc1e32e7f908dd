// Packed blocks of 16-bit stereo frames: every block unpacks to the very frames it was packed
// from (the game's music and sounds, and signals that push the predictors and the code to
// their ends), a piece of music packs to little more than half its plain size, and damaged or
// short bytes are refused without reading or writing past either end.
#include "platform/packed_pcm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/midi_player.h"
#include "platform/wave_file.h"

namespace v6 {
namespace {

// Packs `frames` a block at a time, checks that each block unpacks to what it was packed
// from, and returns the packed size in bytes.
size_t RoundTrip(const std::vector<int16_t>& frames, const std::string& what) {
  const int total = int(frames.size() / 2);
  size_t packed_bytes = 0;
  std::vector<uint8_t> packed;
  std::vector<int16_t> back(2 * kPackedBlockFrames + 2, 0x5A5A);
  for (int at = 0; at < total; at += kPackedBlockFrames) {
    const int n = std::min(kPackedBlockFrames, total - at);
    PackBlock(frames.data() + 2 * at, n, &packed);
    packed_bytes += packed.size();
    back[2 * size_t(n)] = 0x5A5A;
    EXPECT_TRUE(UnpackBlock(packed.data(), packed.size(), n, back.data()))
        << what << ", the block at frame " << at;
    EXPECT_TRUE(std::equal(back.begin(), back.begin() + 2 * n, frames.begin() + 2 * at))
        << what << ", the block at frame " << at;
    EXPECT_EQ(back[2 * size_t(n)], 0x5A5A) << what << ": written past the block";
  }
  return packed_bytes;
}

TEST(PackedPcmTest, TheGamesSoundsComeBackFrameForFrame) {
  const std::filesystem::path dat = std::string(V6_BUILD_DIR) + "/dat";
  int waves = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dat, ec)) {
    if (entry.path().extension() != ".wav") continue;
    PcmWave wave;
    std::string error;
    ASSERT_TRUE(LoadWaveFile(entry.path().string(), 44100, &wave, &error)) << error;
    RoundTrip(wave.samples, entry.path().filename().string());
    ++waves;
  }
  if (waves == 0) GTEST_SKIP() << "the build has no generated sounds";
}

// Signals at the ends of what 16 bits hold, and blocks of every awkward length.
TEST(PackedPcmTest, SignalsAtTheEndsComeBackFrameForFrame) {
  std::mt19937 random(6);
  struct Case {
    const char* what;
    int frames;
    int16_t (*left)(int i, std::mt19937& r);
    int16_t (*right)(int i, std::mt19937& r);
  };
  const Case cases[] = {
      {"silence", 4096, [](int, std::mt19937&) -> int16_t { return 0; },
       [](int, std::mt19937&) -> int16_t { return 0; }},
      {"one frame", 1, [](int, std::mt19937&) -> int16_t { return -32768; },
       [](int, std::mt19937&) -> int16_t { return 32767; }},
      {"the extremes in turn, channels opposed", 4096,
       [](int i, std::mt19937&) -> int16_t { return i % 2 ? 32767 : -32768; },
       [](int i, std::mt19937&) -> int16_t { return i % 2 ? -32768 : 32767; }},
      {"a full-scale square wave, a partition and a bit", 257,
       [](int i, std::mt19937&) -> int16_t { return (i / 3) % 2 ? 32767 : -32768; },
       [](int i, std::mt19937&) -> int16_t { return (i / 5) % 2 ? 32767 : -32768; }},
      {"white noise", 4096, [](int, std::mt19937& r) -> int16_t { return int16_t(r() & 0xFFFF); },
       [](int, std::mt19937& r) -> int16_t { return int16_t(r() & 0xFFFF); }},
      {"a quiet tone, the same on both sides", 4000,
       [](int i, std::mt19937&) -> int16_t {
         return int16_t(std::lrint(900 * std::sin(i * 0.05)));
       },
       [](int i, std::mt19937&) -> int16_t {
         return int16_t(std::lrint(900 * std::sin(i * 0.05)));
       }},
      {"a tone with a click", 3000,
       [](int i, std::mt19937&) -> int16_t {
         return i == 1500 ? int16_t(-32768) : int16_t(std::lrint(20000 * std::sin(i * 0.01)));
       },
       [](int i, std::mt19937&) -> int16_t {
         return int16_t(std::lrint(19000 * std::cos(i * 0.01)));
       }},
  };
  for (const Case& c : cases) {
    std::vector<int16_t> frames(2 * size_t(c.frames));
    for (int i = 0; i < c.frames; ++i) {
      frames[2 * i] = c.left(i, random);
      frames[2 * i + 1] = c.right(i, random);
    }
    RoundTrip(frames, c.what);
  }
}

// A piece of the game's music as the synthesizer renders it, taken back to its 16 bits from
// what the player plays (its samples are exact multiples of a power of two).
TEST(PackedPcmTest, APieceOfMusicComesBackWholeInLittleMoreThanHalfItsSize) {
  const std::string font = FindGeneralMidiSoundFont();
  if (font.empty()) GTEST_SKIP() << "no General MIDI soundfont on this machine";
  const std::string path = std::string(V6_BUILD_DIR) + "/dat/teon.mid";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "the build has no generated music";
  constexpr int kRate = 44100;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadSoundFile(path, &bytes));
  const auto piece = ReadPiece(bytes, kRate);
  ASSERT_TRUE(piece);
  const PieceShape shape = ShapeOfPiece(*piece, true, kRate);
  MidiPlayer player(kRate);
  player.LoadSoundFontAsync(font);
  ASSERT_TRUE(player.WaitUntilReady());
  player.SmfSetDevice(MidiPlayer::kDefaultDevice, 0);
  ASSERT_EQ(player.SmfLoadFile(path, 0), 0);
  ASSERT_EQ(player.SmfPlay(MidiPlayer::kRepeat, 0, 0), 0);
  ASSERT_TRUE(player.WaitUntilRendered());
  // Its first time round (what follows fades into the repeat).
  std::vector<float> out(2 * size_t(shape.loop), 0.0f);
  for (int64_t at = 0; at < shape.loop; at += 1024) {
    player.Render(out.data() + 2 * at, int(std::min<int64_t>(1024, shape.loop - at)));
  }
  player.SmfFree();
  std::vector<int16_t> frames(out.size());
  for (size_t i = 0; i < out.size(); ++i) {
    const float scaled = out[i] * 16384.0f;
    ASSERT_EQ(scaled, std::nearbyint(scaled)) << "sample " << i;
    frames[i] = int16_t(scaled);
  }
  const size_t packed = RoundTrip(frames, "the title's piece");
  EXPECT_LT(packed, frames.size() * sizeof(int16_t) * 6 / 10);
  std::printf("the title's piece: %zu bytes packed of %zu\n", packed, frames.size() * 2);
}

TEST(PackedPcmTest, DamagedOrShortBlocksAreRefusedWithinTheirBytes) {
  std::vector<int16_t> frames(2 * 3000);
  for (int i = 0; i < 3000; ++i) {
    frames[2 * i] = int16_t(std::lrint(12000 * std::sin(i * 0.02)));
    frames[2 * i + 1] = int16_t(std::lrint(8000 * std::sin(i * 0.031)));
  }
  std::vector<uint8_t> packed;
  PackBlock(frames.data(), 3000, &packed);
  ASSERT_FALSE(packed.empty());
  std::vector<int16_t> back(2 * 3000 + 2, 0x5A5A);
  // Every shorter prefix lacks some of the block's bits. (Copied, so that a read past its end
  // would be a read past a block of its own size.)
  for (size_t size = 0; size < packed.size(); ++size) {
    const std::vector<uint8_t> prefix(packed.begin(), packed.begin() + ptrdiff_t(size));
    EXPECT_FALSE(UnpackBlock(prefix.data(), prefix.size(), 3000, back.data())) << size;
  }
  // More frames than were packed, none, or more than a block: refused.
  EXPECT_FALSE(UnpackBlock(packed.data(), packed.size(), 3001, back.data()));
  EXPECT_FALSE(UnpackBlock(packed.data(), packed.size(), 0, back.data()));
  EXPECT_FALSE(UnpackBlock(packed.data(), packed.size(), kPackedBlockFrames + 1, back.data()));
  // A header no packing writes.
  std::vector<uint8_t> bad = packed;
  bad[0] |= 0xC0;
  EXPECT_FALSE(UnpackBlock(bad.data(), bad.size(), 3000, back.data()));
  // Bytes flipped anywhere: refused or unpacked, never past the frames asked for.
  std::mt19937 random(66);
  for (int trial = 0; trial < 2000; ++trial) {
    bad = packed;
    for (int k = 0; k < 1 + trial % 4; ++k)
      bad[random() % bad.size()] ^= uint8_t(1 + random() % 255);
    UnpackBlock(bad.data(), bad.size(), 3000, back.data());
    ASSERT_EQ(back[2 * 3000], 0x5A5A) << "trial " << trial;
  }
  // All ones and all zeros.
  for (uint8_t fill : {uint8_t(0x00), uint8_t(0xFF)}) {
    const std::vector<uint8_t> flat(packed.size(), fill);
    EXPECT_FALSE(UnpackBlock(flat.data(), flat.size(), 3000, back.data())) << int(fill);
  }
}

}  // namespace
}  // namespace v6

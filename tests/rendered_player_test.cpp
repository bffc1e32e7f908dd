// The MIDI player of the builds without the synthesizer, which play the pieces rendered
// ahead: what it asks the port for, and that it plays the samples handed back exactly as
// the synthesizer's player plays its own rendering (once through, then again and again from
// where the repeat starts), silences a stop at once and drops samples that come too late.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/midi_player.h"
#include "platform/rendered_music.h"

namespace {

std::vector<std::pair<std::string, uint64_t>> g_requests;

// A piece of one note: the player checks it as the synthesizer's player does.
std::string WritePiece(const std::string& name) {
  const uint8_t smf[] = {'M', 'T', 'h', 'd',  0,   0,   0, 6,    0,    0,  0, 1,
                         0,   96,  'M', 'T',  'r', 'k', 0, 0,    0,    12, 0, 0x90,
                         60,  100, 96,  0x80, 60,  0,   0, 0xFF, 0x2F, 0};
  const std::string path = (std::filesystem::temp_directory_path() / name).string();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(smf), sizeof smf);
  return path;
}

// `frames` stereo frames whose left sample counts up from 1 and right one down from -1.
int16_t* Ramp(int64_t frames) {
  auto* s = static_cast<int16_t*>(std::malloc(4 * size_t(frames)));
  for (int64_t i = 0; i < frames; ++i) {
    s[2 * i] = int16_t(i + 1);
    s[2 * i + 1] = int16_t(-(i + 1));
  }
  return s;
}

// The left samples the player mixes into `frames` frames, as ramp values (0: silence).
std::vector<int> Play(v6::MidiPlayer& m, int frames) {
  std::vector<float> out(2 * size_t(frames), 0.0f);
  m.Render(out.data(), frames);
  std::vector<int> left;
  for (int i = 0; i < frames; ++i) left.push_back(int(std::lround(out[2 * i] * 32768.0f)));
  return left;
}

v6::MidiPlayer& Ready(v6::MidiPlayer& m) {
  g_requests.clear();
  m.LoadSoundFontAsync(v6::RenderedPiecesList());
  EXPECT_TRUE(m.WaitUntilReady());
  EXPECT_EQ(m.SmfSetDevice(v6::MidiPlayer::kDefaultDevice, 0), 0);
  return m;
}

}  // namespace

namespace v6 {
std::string RenderedPiecesList() { return "pieces.txt"; }
void RequestRenderedPiece(const std::string& name, uint64_t serial) {
  g_requests.emplace_back(name, serial);
}
}  // namespace v6

TEST(RenderedPlayer, PlaysThePieceOnceThroughThenRepeatsFromItsLoopStart) {
  struct Case {
    int option;
    int64_t loop_start;
    std::vector<int> heard;  // ten frames of a six-frame piece
  };
  const Case cases[] = {
      {v6::MidiPlayer::kRepeat, 2, {1, 2, 3, 4, 5, 6, 3, 4, 5, 6}},
      {v6::MidiPlayer::kRepeat, 0, {1, 2, 3, 4, 5, 6, 1, 2, 3, 4}},
      {0, 2, {1, 2, 3, 4, 5, 6, 0, 0, 0, 0}},  // played once: silence after its end
  };
  const std::string path = WritePiece("rendered_teon.mid");
  for (const Case& c : cases) {
    v6::MidiPlayer m(44100);
    Ready(m);
    ASSERT_EQ(m.SmfLoadFile(path, 0), 0);
    ASSERT_EQ(m.SmfPlay(c.option, 0, 0), 0);
    ASSERT_EQ(g_requests.size(), 1u);
    EXPECT_EQ(g_requests[0].first, "rendered_teon");
    EXPECT_EQ(Play(m, 3), std::vector<int>(3, 0)) << "silent until the samples come";
    v6::DeliverRenderedPiece(g_requests[0].second, Ramp(6), 6, c.loop_start);
    // Played in uneven blocks, as an audio device asks for them.
    std::vector<int> heard = Play(m, 4), rest = Play(m, 6);
    heard.insert(heard.end(), rest.begin(), rest.end());
    EXPECT_EQ(heard, c.heard) << "option " << c.option << ", loop from " << c.loop_start;
    EXPECT_EQ(m.playing(), c.option == v6::MidiPlayer::kRepeat);
  }
}

TEST(RenderedPlayer, AStopOrANewPieceSilencesAtOnceAndLateSamplesAreDropped) {
  const std::string path = WritePiece("rendered_cats.mid");
  v6::MidiPlayer m(44100);
  Ready(m);
  ASSERT_EQ(m.SmfLoadFile(path, 0), 0);
  ASSERT_EQ(m.SmfPlay(v6::MidiPlayer::kRepeat, 0, 0), 0);
  const uint64_t first = g_requests.back().second;
  v6::DeliverRenderedPiece(first, Ramp(8), 8, 0);
  EXPECT_EQ(Play(m, 2), (std::vector<int>{1, 2}));
  m.SmfStop();
  EXPECT_EQ(Play(m, 2), (std::vector<int>{0, 0})) << "a stop is heard at once";

  // The piece asked for again; the samples of the first request, arriving late, are not it.
  ASSERT_EQ(m.SmfPlay(v6::MidiPlayer::kRepeat, 0, 0), 0);
  const uint64_t second = g_requests.back().second;
  ASSERT_NE(first, second);
  v6::DeliverRenderedPiece(first, Ramp(8), 8, 0);
  EXPECT_EQ(Play(m, 2), (std::vector<int>{0, 0}));
  v6::DeliverRenderedPiece(second, Ramp(8), 8, 0);
  EXPECT_EQ(Play(m, 2), (std::vector<int>{1, 2}));
}

TEST(RenderedPlayer, AFileTheSynthesizersPlayerRefusesIsRefusedAndNothingIsAskedFor) {
  const std::string path = (std::filesystem::temp_directory_path() / "rendered_bad.mid").string();
  std::ofstream(path, std::ios::binary) << "MThd but not a piece";
  v6::MidiPlayer m(44100);
  Ready(m);
  EXPECT_NE(m.SmfLoadFile(path, 0), 0);
  EXPECT_NE(m.SmfPlay(v6::MidiPlayer::kRepeat, 0, 0), 0);
  EXPECT_TRUE(g_requests.empty());

  // Without the list of pieces (no soundfont's stand-in) the music stays silent.
  v6::MidiPlayer silent(44100);
  silent.LoadSoundFontAsync("");
  EXPECT_FALSE(silent.WaitUntilReady());
}

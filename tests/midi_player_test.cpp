// The MIDI player: checking and reading Standard MIDI Files, damaged files refused, repeating
// with play option 2, replacing and stopping pieces without hanging notes, music asked for
// before the soundfont is ready, silence without the synthesizer's library, freeing the player
// while the audio thread renders, and the game's calls returning while a render is stuck.
#include "platform/midi_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

#include "platform/first_frame_hold.h"
#include "platform/image_io.h"
#include "tests/fixtures/audio/media.h"
#include "tests/test_support.h"

namespace v6 {
namespace {

using v6test::MakeSmf;
using v6test::NoteSmf;
using v6test::WriteBytes;

constexpr int kRate = 44100;
constexpr int kFramesPerMs = kRate / 1000;
// Below -60 dB of full scale counts as silence.
constexpr float kSilence = 1e-3f;

// Renders `ms` milliseconds in 10 ms blocks, as the audio thread would, once the music
// thread has rendered the piece ahead.
std::vector<float> Render(MidiPlayer& m, int ms) {
  m.WaitUntilRendered();
  std::vector<float> buf(2 * size_t(ms) * kFramesPerMs, 0.0f);
  for (int done = 0; done < ms; done += 10) {
    m.Render(buf.data() + 2 * size_t(done) * kFramesPerMs, std::min(10, ms - done) * kFramesPerMs);
  }
  return buf;
}

// Peak level between two times (ms) of a rendered buffer.
float Peak(const std::vector<float>& buf, int from_ms, int to_ms) {
  float peak = 0.0f;
  for (size_t i = 2 * size_t(from_ms) * kFramesPerMs; i < 2 * size_t(to_ms) * kFramesPerMs; ++i) {
    peak = std::max(peak, std::fabs(buf[i]));
  }
  return peak;
}

class MidiPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    soundfont_ = FindGeneralMidiSoundFont();
    if (soundfont_.empty()) GTEST_SKIP() << "no General MIDI soundfont on this machine";
    dir_ = v6test::TempDir("midi");
  }
  // A player with its soundfont loaded and the default device selected.
  void Ready(MidiPlayer& m) {
    m.LoadSoundFontAsync(soundfont_);
    ASSERT_TRUE(m.WaitUntilReady());
    ASSERT_EQ(m.SmfSetDevice(MidiPlayer::kDefaultDevice, 0), 0);
  }
  std::string Piece(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = dir_ + "/" + name;
    WriteBytes(path, bytes);
    return path;
  }
  std::string soundfont_;
  std::string dir_;
};

TEST(SmfCheck, MeasuresWellFormedPiecesAndRefusesBrokenOnes) {
  const std::vector<uint8_t> note = NoteSmf(60, 240, 720);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int64_t ticks;
  };
  const Case cases[] = {
      {"note and rest", note, 960},
      {"running status, meta and sysex",
       MakeSmf({{0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}},
                {0, {0xF0, 0x03, 0x7E, 0x09, 0xF7}},
                {0, {0x90, 60, 100}},
                {100, {62, 100}},
                {100, {60, 0}}},
               5),
       205},
      {"time-code offset, time and key signature of their own lengths",
       MakeSmf({{0, {0xFF, 0x54, 0x05, 1, 2, 3, 4, 5}},
                {0, {0xFF, 0x58, 0x04, 4, 2, 24, 8}},
                {0, {0xFF, 0x59, 0x02, 0, 0}}},
               9),
       9},
      {"data byte before any status", MakeSmf({{0, {60, 100}}}), -1},
      {"system message inside a track", MakeSmf({{0, {0xF3, 0x01}}}), -1},
      {"note cut short", std::vector<uint8_t>(note.begin(), note.end() - 6), -1},
      {"text instead of a header", {'n', 'o', 't', ' ', 'M', 'I', 'D', 'I', 0, 0, 0, 0, 0, 0}, -1},
      {"header only", std::vector<uint8_t>(note.begin(), note.begin() + 14), -1},
  };
  for (const Case& c : cases) EXPECT_EQ(MeasureSmf(c.bytes), c.ticks) << c.what;

  // Files the player would choke on, rendering for ever: refused.
  auto with = [&](size_t at, std::initializer_list<uint8_t> bytes) {
    std::vector<uint8_t> b = note;
    for (uint8_t v : bytes) b.at(at++) = v;
    return b;
  };
  std::vector<uint8_t> junk_first = {'M',  'T',  'h', 'd', 0,   0,   0, 6, 0, 1, 0,    1,
                                     0x01, 0xE0, 'J', 'U', 'N', 'K', 0, 0, 0, 2, 0xAB, 0xCD};
  junk_first.insert(junk_first.end(), note.begin() + 14, note.end());
  std::vector<uint8_t> no_bytes(note.begin(), note.begin() + 14);
  no_bytes.insert(no_bytes.end(), {'M', 'T', 'r', 'k', 0, 0, 0, 0});
  // Whole events, but no end marker after them.
  std::vector<uint8_t> with_end_cut(note.begin(), note.begin() + 14);
  with_end_cut.insert(with_end_cut.end(),
                      {'M', 'T', 'r', 'k', 0, 0, 0, 8, 0, 0x90, 60, 100, 0x60, 0x80, 60, 0});
  std::vector<uint8_t> unknown_last(note.begin(), note.begin() + 14);
  unknown_last.insert(unknown_last.end(), {'M', 'T', 'r', 'k', 0, 0, 0, 4, 0x01, 0xFF, 0x4A, 0});
  std::vector<uint8_t> long_header = note;  // two more bytes in the header
  long_header[7] = 8;
  long_header.insert(long_header.begin() + 14, {0, 0});
  const Case choking[] = {
      {"a header of no tracks", with(10, {0, 0}), -1},
      {"a header longer than six bytes", long_header, -1},
      {"a header of 65535 tracks", with(10, {0xFF, 0xFF}), -1},
      {"a header of two tracks with one", with(10, {0, 2}), -1},
      {"time-code timing", with(12, {0xE7, 0x28}), -1},
      {"the track chunk renamed", with(14, {'M', 'T', 'r', 'X'}), -1},
      {"an unknown chunk among the tracks", junk_first, -1},
      {"a tempo of one byte", MakeSmf({{0, {0xFF, 0x51, 0x01, 0x07}}}), -1},
      // A repeating piece of no length starts again for ever within one render.
      {"an empty track", MakeSmf({}), -1},
      {"a track chunk of no bytes", no_bytes, -1},
      // Meta events of a fixed length with another: the player cannot load the file.
      {"a time-code offset of four bytes", MakeSmf({{0, {0xFF, 0x54, 0x04, 1, 2, 3, 4}}}, 9), -1},
      {"a time signature of three bytes", MakeSmf({{0, {0xFF, 0x58, 0x03, 4, 2, 24}}}, 9), -1},
      {"a key signature of three bytes", MakeSmf({{0, {0xFF, 0x59, 0x03, 0, 0, 0}}}, 9), -1},
      {"an end marker of one byte", MakeSmf({{5, {0xFF, 0x2F, 0x01, 0x00}}}), -1},
      {"an escaped event", MakeSmf({{0, {0xF7, 0x01, 0x01}}}, 9), -1},
      {"a track without its end marker", with_end_cut, -1},
      {"a track ending in an unknown meta event without its end marker", unknown_last, -1},
  };
  for (const Case& c : choking) EXPECT_EQ(MeasureSmf(c.bytes), c.ticks) << c.what;
  std::vector<uint8_t> garbage;
  ASSERT_TRUE(v6test::ReadText(v6test::FixturePath("audio/garbage.mid")).size() > 0);
  const std::string g = v6test::ReadText(v6test::FixturePath("audio/garbage.mid"));
  EXPECT_EQ(MeasureSmf(std::vector<uint8_t>(g.begin(), g.end())), -1);
}

TEST(SmfRead, PutsThePieceOnTheFramesClockAndListsTheInstrumentsItPlays) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int64_t frames;
    std::vector<std::pair<int, int>> presets;  // (bank, program)
  };
  const Case cases[] = {
      // 480 ticks a quarter at 120 beats a minute until a tempo says otherwise.
      {"a note and a rest", NoteSmf(60, 480, 480), kRate, {{0, 0}}},
      {"one tempo, then another",
       MakeSmf({{0, {0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40}},  // 60 a minute: 1 s a quarter
                {0, {0x90, 60, 100}},
                {480, {0x80, 60, 0}},
                {0, {0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90}}},  // 240 a minute
               480),
       kRate + kRate / 4,
       {{0, 0}}},
      {"drums, a bank, a change after the first note, and a change that plays nothing",
       MakeSmf({{0, {0x99, 36, 100}},  // drum kit 0 without a program change
                {0, {0xB1, 0x00, 8}},  // bank 8 on channel 1...
                {0, {0xC1, 5}},        // ...then program 5
                {0, {0x91, 60, 100}},
                {0, {0x92, 62, 100}},  // channel 2 plays the first instrument
                {10, {0xC2, 7}},       // then program 7
                {0, {0x92, 64, 100}},
                {0, {0xC3, 30}},      // chosen on a channel that never plays
                {0, {0x94, 50, 0}}},  // a note-on of velocity 0 is a release
               470),
       kRate / 2,  // 480 ticks
       {{0, 0}, {0, 7}, {8, 5}, {128, 0}}},
  };
  for (const Case& c : cases) {
    const std::shared_ptr<const MidiPiece> piece = ReadPiece(c.bytes, kRate);
    ASSERT_TRUE(piece) << c.what;
    EXPECT_EQ(PieceFrames(*piece), c.frames) << c.what;
    EXPECT_EQ(PiecePresets(*piece), c.presets) << c.what;
  }
  EXPECT_FALSE(ReadPiece(MakeSmf({{0, {60, 100}}}), kRate)) << "a file MeasureSmf refuses";
}

// The damaged files that once froze the game (no tracks or 65535 of them, time-code timing,
// a tempo of one byte, an unknown chunk among the tracks), each made from the game's end.mid.
std::vector<std::string> DamagedPieces() {
  std::vector<std::string> paths;
  for (const auto& entry :
       std::filesystem::directory_iterator(v6test::FixturePath("audio/damaged"))) {
    paths.push_back(entry.path().string());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

TEST_F(MidiPlayerTest, DamagedFilesAreRefusedAndStopThePieceThatPlayed) {
  const std::string good = Piece("good.mid", NoteSmf(67, 4800, 0));
  MidiPlayer m(kRate);
  Ready(m);
  const std::vector<std::string> damaged = DamagedPieces();
  ASSERT_EQ(damaged.size(), 5u);
  for (const std::string& path : damaged) {
    SCOPED_TRACE(path);
    const std::string bytes = v6test::ReadText(path);
    EXPECT_EQ(MeasureSmf(std::vector<uint8_t>(bytes.begin(), bytes.end())), -1);
    ASSERT_EQ(m.SmfLoadFile(good, 0), 0);
    ASSERT_EQ(m.SmfPlay(MidiPlayer::kRepeat, 0, 0), 0);
    EXPECT_GT(Peak(Render(m, 200), 50, 200), kSilence);
    EXPECT_NE(m.SmfLoadFile(path, 0), 0);
    EXPECT_NE(m.SmfPlay(MidiPlayer::kRepeat, 0, 0), 0);
    EXPECT_FALSE(m.playing());
    EXPECT_LT(Peak(Render(m, 300), 100, 300), kSilence);
  }
}

TEST_F(MidiPlayerTest, APieceThatLastsForDaysPlaysItsFirstMinutesInBoundedMemory) {
  // A note, then a rest of 0x0FFFFFFF ticks (six days at 480 a quarter): rendered whole, it
  // would take terabytes. It plays, from its start, within the longest rendered stretch.
  const std::string path = Piece("days.mid", NoteSmf(62, 480, 0x0FFFFFFF));
  MidiPlayer m(kRate);
  Ready(m);
  ASSERT_EQ(m.SmfLoadFile(path, 0), 0);
  ASSERT_EQ(m.SmfPlay(MidiPlayer::kRepeat, 0, 0), 0);
  ASSERT_TRUE(m.WaitUntilRendered());
  EXPECT_GT(Peak(Render(m, 300), 0, 300), kSilence);
  EXPECT_TRUE(m.playing());
}

TEST_F(MidiPlayerTest, PlayOptionTwoRepeatsThePieceFromItsStart) {
  // A quarter-second note, then silence up to one second: the note sounds again at 1 s only
  // when the piece repeats.
  const std::string path = Piece("beat.mid", NoteSmf(72, 240, 720));
  MidiPlayer m(kRate);
  Ready(m);
  for (int option : {MidiPlayer::kRepeat, 0}) {
    ASSERT_EQ(m.SmfLoadFile(path, 0), 0);
    ASSERT_EQ(m.SmfPlay(option, 0, 0), 0);
    const std::vector<float> out = Render(m, 2200);
    EXPECT_GT(Peak(out, 0, 200), kSilence) << option;
    EXPECT_LT(Peak(out, 800, 990), kSilence) << option << ": the note has died away";
    if (option == MidiPlayer::kRepeat) {
      EXPECT_GT(Peak(out, 1000, 1200), kSilence) << "second time round";
      EXPECT_GT(Peak(out, 2000, 2200), kSilence) << "third time round";
    } else {
      EXPECT_LT(Peak(out, 1000, 2200), kSilence) << "played once";
    }
  }
}

TEST_F(MidiPlayerTest, ARepeatedPieceRingsOnIntoEachRepeatAsInAnEndlessPlay) {
  // Two seconds: a rest, a piano note from 1.0 s released just before the end, whose last
  // sound rings on into the start of the next time round. Six times round cross the point
  // where the player starts repeating its buffer instead of rendering on.
  const std::string path = Piece(
      "tail.mid", MakeSmf({{0, {0xC0, 0}}, {960, {0x90, 60, 110}}, {912, {0x80, 60, 0}}}, 48));
  MidiPlayer m(kRate);
  Ready(m);
  ASSERT_EQ(m.SmfLoadFile(path, 0), 0);
  ASSERT_EQ(m.SmfPlay(MidiPlayer::kRepeat, 0, 0), 0);
  const std::vector<float> out = Render(m, 12000);
  // Peak level over a stretch of one time round, in ms from the round's start (on the frames
  // clock: a round is exactly two seconds of frames).
  auto peak = [&](int round, int from_ms, int to_ms) {
    float p = 0.0f;
    const size_t start = size_t(round) * 2 * kRate;
    for (size_t i = 2 * (start + size_t(from_ms) * kRate / 1000);
         i < 2 * (start + size_t(to_ms) * kRate / 1000) && i < out.size(); ++i) {
      p = std::max(p, std::fabs(out[i]));
    }
    return p;
  };
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("time round " + std::to_string(round + 1));
    if (round == 0) {
      EXPECT_EQ(peak(round, 0, 50), 0.0f) << "nothing sounds before the first note";
    } else {
      EXPECT_GT(peak(round, 0, 50), kSilence) << "the note before rings on into the repeat";
    }
    EXPECT_LT(peak(round, 700, 999), kSilence) << "the rest";
    EXPECT_GT(peak(round, 1000, 1010), kSilence) << "the note, on time";
    EXPECT_GT(peak(round, 1700, 1800), kSilence) << "the note, held";
  }
}

TEST_F(MidiPlayerTest, LoadAndPlayReplaceThePieceWithoutHangingNotes) {
  // The first piece holds chords for a minute; the second is a rest. After the switch nothing
  // of the first may go on sounding, and stopping silences at once too.
  const std::string held = Piece("held.mid", MakeSmf({{0, {0xC0, 19}},
                                                      {0, {0x90, 48, 110}},
                                                      {0, {0x90, 55, 110}},
                                                      {0, {0x90, 64, 110}},
                                                      {0, {0xB0, 64, 127}}},
                                                     60 * 960));
  const std::string rest = Piece("rest.mid", MakeSmf({}, 10 * 960));
  MidiPlayer m(kRate);
  Ready(m);
  struct Case {
    const char* what;
    std::function<void()> switch_off;
  };
  const Case cases[] = {
      {"load and play another", [&] { m.SmfLoadFile(rest, 0), m.SmfPlay(2, 0, 0); }},
      {"stop", [&] { m.SmfStop(); }},
      {"a refused load", [&] { m.SmfLoadFile(v6test::FixturePath("audio/garbage.mid"), 0); }},
      {"a missing file", [&] { m.SmfLoadFile(dir_ + "/NOT", 0), m.SmfPlay(2, 0, 0); }},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(m.SmfLoadFile(held, 0), 0);
    ASSERT_EQ(m.SmfPlay(2, 0, 0), 0);
    EXPECT_GT(Peak(Render(m, 300), 100, 300), kSilence) << c.what;
    c.switch_off();
    const std::vector<float> after = Render(m, 400);
    EXPECT_LT(Peak(after, 100, 400), kSilence) << c.what;
  }
  EXPECT_NE(m.SmfPlay(2, 0, 0), 0) << "nothing is loaded after a refused load";
}

TEST_F(MidiPlayerTest, MusicAskedForBeforeTheSoundfontIsReadyStartsWhenItIs) {
  const std::string path = Piece("early.mid", NoteSmf(67, 960, 960));
  MidiPlayer m(kRate);
  ASSERT_EQ(m.SmfSetDevice(MidiPlayer::kDefaultDevice, 0), 0);
  ASSERT_EQ(m.SmfLoadFile(path, 0), 0);
  ASSERT_EQ(m.SmfPlay(2, 0, 0), 0);
  EXPECT_EQ(Peak(Render(m, 50), 0, 50), 0.0f) << "no soundfont yet";
  m.LoadSoundFontAsync(soundfont_);
  ASSERT_TRUE(m.WaitUntilReady());
  EXPECT_GT(Peak(Render(m, 300), 0, 300), kSilence);
}

TEST(FirstFrameHold, HoldsOnlyWhileTheWindowOpensAndNeverPastItsBound) {
  struct Case {
    const char* what;
    int bound_ms;  // < 0: never held
    bool release;
    bool held;
  };
  for (const Case& c :
       {Case{"no window", -1, false, false}, Case{"a window opening", 60000, false, true},
        Case{"its first frame out", 60000, true, false},
        Case{"a bound run out", 0, false, false}}) {
    ReleaseFirstFrameHold();
    if (c.bound_ms >= 0) HoldUntilFirstFrame(c.bound_ms);
    if (c.release) ReleaseFirstFrameHold();
    EXPECT_EQ(FirstFrameHeld(), c.held) << c.what;
  }
  ReleaseFirstFrameHold();
}

// The title asks for its piece before the window's first frame: the synthesizer is loaded
// once that frame is out, and the piece then plays.
TEST_F(MidiPlayerTest, MusicAskedForWhileTheWindowOpensPlaysOnceItsFirstFrameIsOut) {
  const std::string path = Piece("title.mid", NoteSmf(67, 960, 960));
  HoldUntilFirstFrame(60000);
  MidiPlayer m(kRate);
  m.LoadSoundFontAsync(soundfont_);
  ASSERT_EQ(m.SmfSetDevice(MidiPlayer::kDefaultDevice, 0), 0);
  ASSERT_EQ(m.SmfLoadFile(path, 0), 0);
  ASSERT_EQ(m.SmfPlay(2, 0, 0), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(m.ready()) << "loaded before the first frame";
  ReleaseFirstFrameHold();
  ASSERT_TRUE(m.WaitUntilReady());
  EXPECT_GT(Peak(Render(m, 300), 0, 300), kSilence);
}

TEST_F(MidiPlayerTest, WithoutTheSynthesizersLibraryTheMusicIsSilentAndSaysWhy) {
  const std::string path = Piece("unheard.mid", NoteSmf(60, 960, 960));
  struct Case {
    const char* what;
    const char* library;
    const char* reason;
  };
  for (const Case& c : {Case{"a library that is not there", "libv6-no-such-synth.so.3", "no-such"},
                        Case{"a library without the synthesizer's calls", "libc.so.6", "has no"}}) {
    SCOPED_TRACE(c.what);
    MidiPlayer m(kRate);
    m.UseSynthLibraryForTest(c.library);
    ::testing::internal::CaptureStderr();
    m.LoadSoundFontAsync(soundfont_);
    EXPECT_FALSE(m.WaitUntilReady());
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("the music is silent"), std::string::npos) << said;
    EXPECT_NE(said.find(c.reason), std::string::npos) << said;
    // The game's calls go on as with a soundfont, and nothing is heard.
    ASSERT_EQ(m.SmfSetDevice(MidiPlayer::kDefaultDevice, 0), 0);
    ASSERT_EQ(m.SmfLoadFile(path, 0), 0);
    ASSERT_EQ(m.SmfPlay(MidiPlayer::kRepeat, 0, 0), 0);
    EXPECT_EQ(Peak(Render(m, 300), 0, 300), 0.0f);
    EXPECT_EQ(m.SmfFree(), 0);
  }
}

TEST_F(MidiPlayerTest, FreeingWhileTheAudioThreadRendersIsClean) {
  const std::string a = Piece("a.mid", NoteSmf(60, 4800, 0));
  const std::string b = Piece("b.mid", NoteSmf(64, 4800, 0));
  // Freed while the soundfont is still loading: the load is waited for and released.
  {
    MidiPlayer early(kRate);
    early.LoadSoundFontAsync(soundfont_);
    EXPECT_EQ(early.SmfFree(), 0);
    EXPECT_FALSE(early.ready());
  }
  MidiPlayer m(kRate);
  Ready(m);
  std::atomic<bool> stop{false};
  std::atomic<float> peak_after_free{0.0f};
  std::atomic<bool> freed{false};
  std::thread audio([&] {
    std::vector<float> buf(2 * 512);
    while (!stop) {
      const bool was_freed = freed;
      std::fill(buf.begin(), buf.end(), 0.0f);
      m.Render(buf.data(), 512);
      if (was_freed) {
        for (float f : buf) peak_after_free = std::max(peak_after_free.load(), std::fabs(f));
      }
    }
  });
  for (int i = 0; i < 200; ++i) {
    m.SmfLoadFile(i % 2 ? a : b, 0);
    m.SmfPlay(2, 0, 0);
    if (i % 7 == 0) m.SmfStop();
  }
  m.SmfFree();
  freed = true;
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  stop = true;
  audio.join();
  EXPECT_EQ(peak_after_free.load(), 0.0f);
  EXPECT_NE(m.SmfLoadFile(a, 0), 0) << "calls after the release do nothing";
  EXPECT_NE(m.SmfPlay(2, 0, 0), 0);
}

// A render that does not come back: the music thread is held inside it by the test's hook.
struct StuckRender {
  std::mutex mu;
  std::condition_variable cv;
  int entered = 0;
  bool released = false;

  void Enter() {
    std::unique_lock<std::mutex> lock(mu);
    ++entered;
    cv.notify_all();
    cv.wait(lock, [this] { return released; });
  }
  bool WaitEntered() {
    std::unique_lock<std::mutex> lock(mu);
    return cv.wait_for(lock, std::chrono::seconds(20), [this] { return entered > 0; });
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mu);
    released = true;
    cv.notify_all();
  }
};

// Runs `call` on a thread of its own; true when it returned within a generous bound (a call
// that waits on the stuck render never does).
bool Returns(std::function<void()> call) {
  auto done = std::async(std::launch::async, std::move(call));
  if (done.wait_for(std::chrono::seconds(20)) == std::future_status::ready) return true;
  // Let it go on waiting; the test has failed.
  new std::future<void>(std::move(done));
  return false;
}

TEST_F(MidiPlayerTest, TheGamesCallsAndTheAudioThreadNeverWaitOnARender) {
  const std::string a = Piece("a.mid", NoteSmf(60, 4800, 0));
  const std::string b = Piece("b.mid", NoteSmf(64, 4800, 0));
  auto stuck = std::make_shared<StuckRender>();
  std::weak_ptr<StuckRender> watch = stuck;
  {
    MidiPlayer m(kRate);
    m.SetRenderHookForTest([stuck] { stuck->Enter(); });
    Ready(m);
    ASSERT_EQ(m.SmfLoadFile(a, 0), 0);
    ASSERT_EQ(m.SmfPlay(MidiPlayer::kRepeat, 0, 0), 0);
    ASSERT_TRUE(stuck->WaitEntered()) << "the music thread never started rendering";

    // Every call of the game, as the title, a run and the close make them, and the audio
    // thread's blocks, while the render does not come back.
    float peak = 0;
    EXPECT_TRUE(Returns([&] {
      std::vector<float> block(2 * 512);
      for (int i = 0; i < 20; ++i) {
        std::fill(block.begin(), block.end(), 0.0f);
        m.Render(block.data(), 512);
        for (float f : block) peak = std::max(peak, std::fabs(f));
      }
    })) << "the audio thread waited";
    EXPECT_EQ(peak, 0.0f) << "nothing is rendered yet: the piece holds, silent";
    EXPECT_TRUE(Returns([&] {
      EXPECT_EQ(m.SmfLoadFile(b, 0), 0);
      EXPECT_EQ(m.SmfPlay(MidiPlayer::kRepeat, 0, 0), 0);
      EXPECT_TRUE(m.playing());
      EXPECT_EQ(m.SmfStop(), 0);
      EXPECT_FALSE(m.playing());
      EXPECT_NE(m.SmfLoadFile(dir_ + "/missing.mid", 0), 0);
      EXPECT_TRUE(m.ready());
    })) << "a call of the game waited on the render";
    // The release gives up on the stuck thread after its bound and returns.
    EXPECT_TRUE(Returns([&] { EXPECT_EQ(m.SmfFree(), 0); })) << "the release hung";
    EXPECT_NE(m.SmfPlay(MidiPlayer::kRepeat, 0, 0), 0) << "calls after the release do nothing";
  }
  // Once the render comes back, the thread left behind ends and lets go of all it held.
  stuck->Release();
  stuck.reset();
  for (int i = 0; i < 2000 && !watch.expired(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(watch.expired()) << "the music thread left behind never ended";
}

}  // namespace
}  // namespace v6

namespace v6 {
namespace {

// Each of the game's pieces as the player renders it ahead, played once to its end.
std::vector<float> WholePiece(const std::string& soundfont, const std::string& path,
                              bool whole_font) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(ReadFile(path, bytes));
  const auto piece = ReadPiece(bytes, kRate);
  if (!piece) return {};
  if (!whole_font) {
    // The piece is really played from a cut font, and one far smaller than the whole.
    const auto cut = CutSoundFontFor(soundfont, PiecePresets(*piece), PieceNotes(*piece));
    EXPECT_TRUE(cut);
    if (cut) {
      EXPECT_LT(CutSoundFontSize(*cut), std::filesystem::file_size(soundfont) / 4);
      std::printf("%s: cut font %.1f MB, of which samples %.1f MB\n", path.c_str(),
                  CutSoundFontSize(*cut) / 1e6, CutSoundFontSampleBytes(*cut) / 1e6);
    }
  }
  MidiPlayer m(kRate);
  if (whole_font) m.UseWholeSoundFontForTest();
  m.LoadSoundFontAsync(soundfont);
  if (!m.WaitUntilReady() || m.SmfSetDevice(MidiPlayer::kDefaultDevice, 0) != 0 ||
      m.SmfLoadFile(path, 0) != 0 || m.SmfPlay(0, 0, 0) != 0 || !m.WaitUntilRendered()) {
    return {};
  }
  // Past its last note the piece rings on for four seconds; a block more reads its end.
  const size_t frames = size_t(PieceFrames(*piece)) + 5 * kRate;
  std::vector<float> out(2 * frames, 0.0f);
  for (size_t done = 0; done < frames; done += 512) {
    m.Render(out.data() + 2 * done, int(std::min<size_t>(512, frames - done)));
  }
  return out;
}

// The soundfont cut down to each piece plays it to the very same samples as the whole font,
// for every piece the game has.
TEST_F(MidiPlayerTest, EveryPieceSoundsTheSameOnTheFontCutDownToIt) {
  const std::filesystem::path dat = std::string(V6_BUILD_DIR) + "/dat";
  std::vector<std::string> pieces;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dat, ec)) {
    if (entry.path().extension() == ".mid") pieces.push_back(entry.path().string());
  }
  if (pieces.empty()) GTEST_SKIP() << "the build has no generated music";
  std::sort(pieces.begin(), pieces.end());
  // Two pieces at a time: the two renders of one piece side by side.
  for (const std::string& path : pieces) {
    SCOPED_TRACE(path);
    auto whole = std::async(std::launch::async, [&] { return WholePiece(soundfont_, path, true); });
    const std::vector<float> cut = WholePiece(soundfont_, path, false);
    const std::vector<float> reference = whole.get();
    ASSERT_FALSE(reference.empty());
    EXPECT_GT(Peak(reference, 0, int(reference.size() / 2 / kFramesPerMs)), kSilence);
    ASSERT_EQ(cut.size(), reference.size());
    size_t differ = 0, first = 0;
    for (size_t i = 0; i < cut.size(); ++i) {
      if (cut[i] != reference[i] && differ++ == 0) first = i;
    }
    EXPECT_EQ(differ, 0u) << "first at frame " << first / 2;
  }
}

}  // namespace
}  // namespace v6

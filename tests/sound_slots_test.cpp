// The game's sound slots and music: what each of the five calls makes audible in the mixed
// output, media that cannot be played, the shut-down order while everything sounds, and the
// sound device's copy of the output in a WAV file.
#include "audio/sound_slots.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include "audio/device_sound.h"
#include "platform/wave_file.h"
#include "tests/fixtures/audio/media.h"
#include "tests/test_support.h"

namespace v6 {
namespace {

using v6test::ConstantWav;
using v6test::WriteBytes;

constexpr int kRate = 44100;
constexpr int kFramesPerMs = kRate / 1000;
constexpr float kSilence = 1e-3f;
// Below half a step of the 16-bit output: nothing at all is heard.
constexpr float kNothing = 0.5f / 32768;

// The slots over a mixer and a MIDI player whose output the test renders itself.
class SoundSlotsTest : public ::testing::Test {
 protected:
  SoundSlotsTest()
      : dat_(v6test::TempDir("dat")),
        mixer_(kRate, kMixerChannels),
        midi_(kRate),
        slots_(dat_, mixer_, midi_) {}

  void Put(const std::string& name, const std::vector<uint8_t>& bytes) {
    WriteBytes(dat_ + "/" + name, bytes);
  }
  void PutFixture(const std::string& name, const std::string& fixture) {
    std::filesystem::copy_file(v6test::FixturePath(fixture), dat_ + "/" + name);
  }
  // Start-up as the window does it; false when there is no soundfont for the music.
  bool StartUp() {
    Put("1.wav", ConstantWav(10, 0, 0));
    slots_.OpenWaves();
    slots_.SetMidiDevice();
    const std::string sf = FindGeneralMidiSoundFont();
    if (sf.empty()) return false;
    midi_.LoadSoundFontAsync(sf);
    return midi_.WaitUntilReady();
  }
  // Renders `ms` milliseconds in 10 ms blocks: mixer and music, as the audio thread does,
  // once the music thread has rendered the piece ahead.
  std::vector<float> Render(int ms) {
    midi_.WaitUntilRendered();
    std::vector<float> buf(2 * size_t(ms) * kFramesPerMs, 0.0f);
    for (int done = 0; done < ms; done += 10) {
      float* at = buf.data() + 2 * size_t(done) * kFramesPerMs;
      const int n = std::min(10, ms - done) * kFramesPerMs;
      mixer_.Mix(at, n);
      midi_.Render(at, n);
    }
    return buf;
  }
  static float Peak(const std::vector<float>& buf, int from_ms, int to_ms) {
    float peak = 0.0f;
    for (size_t i = 2 * size_t(from_ms) * kFramesPerMs; i < 2 * size_t(to_ms) * kFramesPerMs; ++i) {
      peak = std::max(peak, std::fabs(buf[i]));
    }
    return peak;
  }

  std::string dat_;
  Mixer mixer_;
  MidiPlayer midi_;
  SoundSlots slots_;
};

TEST_F(SoundSlotsTest, AKnownWaveIsFoundSampleForSampleInTheOutput) {
  std::vector<int> ramp;
  for (int i = 0; i < 300; ++i) {
    ramp.push_back(i * 97 - 14000);
    ramp.push_back(9000 - i * 53);
  }
  Put("known.wav", v6test::MakeWav(2, kRate, 16, ramp));
  StartUp();
  for (int slot = 1; slot <= 4; ++slot) {
    slots_.PlaySound(slot, "known.wav");
    const std::vector<float> out = Render(10);
    for (size_t i = 0; i < ramp.size(); ++i) ASSERT_EQ(FloatToPcm16(out[i]), ramp[i]) << slot;
    EXPECT_EQ(FloatToPcm16(out[ramp.size()]), 0) << slot;
  }
}

TEST_F(SoundSlotsTest, SlotsQueueTheirOwnSoundsAndOverlapEachOther) {
  // In one frame: two sounds on slot 2 (channel 1), one on slot 1 (channel 0). The first two
  // follow each other; the third sounds together with the first.
  Put("a.wav", ConstantWav(100, 1000, 1000));
  Put("b.wav", ConstantWav(60, 2000, 2000));
  Put("c.wav", ConstantWav(150, 300, 300));
  StartUp();
  slots_.PlaySound(2, "a.wav");
  slots_.PlaySound(2, "b.wav");
  slots_.PlaySound(1, "c.wav");
  const std::vector<float> out = Render(10);
  for (int i = 0; i < 10 * kFramesPerMs; ++i) {
    const int slot2 = i < 100 ? 1000 : i < 160 ? 2000 : 0;
    const int slot1 = i < 150 ? 300 : 0;
    ASSERT_EQ(FloatToPcm16(out[2 * i]), slot1 + slot2) << "frame " << i;
  }
}

TEST_F(SoundSlotsTest, WavesThatCannotBeOpenedPlayNothing) {
  PutFixture("truncated.wav", "audio/truncated.wav");
  Put("tone.wav", ConstantWav(100, 1000, 1000));
  StartUp();
  const int before = slots_.handle(3);
  ASSERT_NE(before, 0);
  for (const char* name : {"missing.wav", "truncated.wav", "", "TONE.WAV"}) {
    slots_.PlaySound(3, name);
    EXPECT_LT(Peak(Render(20), 0, 20), kNothing) << name;
    EXPECT_EQ(slots_.handle(3), before) << name << ": the slot keeps its wave";
  }
  slots_.PlaySound(3, "tone.wav");
  EXPECT_GT(Peak(Render(10), 0, 1), kSilence) << "the slot still plays";
}

TEST_F(SoundSlotsTest, OpenWavesOpensFiveHandlesFromTheFirstSound) {
  EXPECT_EQ(mixer_.open_waves(), 0);
  slots_.OpenWaves();
  EXPECT_EQ(mixer_.open_waves(), 0) << "no 1.wav: nothing opened";
  EXPECT_EQ(slots_.handle(1), 0);
  StartUp();
  EXPECT_EQ(mixer_.open_waves(), 5);
  EXPECT_LT(Peak(Render(10), 0, 10), kNothing) << "opening plays nothing";
}

TEST_F(SoundSlotsTest, MusicPlaysAndStopsWithinATenthOfASecond) {
  Put("cats.mid", v6test::NoteSmf(65, 960 * 30, 0));
  PutFixture("garbage.mid", "audio/garbage.mid");
  if (!StartUp()) GTEST_SKIP() << "no General MIDI soundfont on this machine";
  Put("Not", v6test::NoteSmf(70, 960 * 30, 0));
  struct Case {
    const char* then;  // what PlayMusic is called with after cats.mid
    bool silent;
  };
  // "not" is the stop word only in these letters: other spellings are file names, so "Not"
  // plays the piece of that name and "NOT", missing, stops the music; so does a piece that
  // cannot be read.
  const Case cases[] = {{"not", true},         {"", true},     {"NOT", true},
                        {"garbage.mid", true}, {"Not", false}, {"cats.mid", false}};
  for (const Case& c : cases) {
    slots_.PlayMusic("cats.mid");
    EXPECT_GT(Peak(Render(300), 50, 300), kSilence) << "cats.mid before " << c.then;
    slots_.PlayMusic(c.then);
    const std::vector<float> after = Render(400);
    if (c.silent) {
      EXPECT_LT(Peak(after, 100, 400), kSilence) << c.then;
    } else {
      EXPECT_GT(Peak(after, 100, 400), kSilence) << c.then;
    }
  }
}

TEST_F(SoundSlotsTest, ShutDownWhileEverythingSoundsFreesInOrderAndSilences) {
  for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav"})
    Put(name, ConstantWav(44100, 800, 800));
  Put("teon.mid", v6test::NoteSmf(60, 960 * 30, 0));
  const bool music = StartUp();
  std::atomic<bool> stop{false};
  std::atomic<bool> freed{false};
  std::atomic<float> peak_after{0.0f};
  std::thread audio([&] {
    std::vector<float> buf(2 * 512);
    while (!stop) {
      const bool was_freed = freed;
      std::fill(buf.begin(), buf.end(), 0.0f);
      mixer_.Mix(buf.data(), 512);
      midi_.Render(buf.data(), 512);
      if (was_freed) {
        for (float f : buf) peak_after = std::max(peak_after.load(), std::fabs(f));
      }
    }
  });
  slots_.PlayMusic("teon.mid");
  for (int round = 0; round < 3; ++round) {
    for (int slot = 1; slot <= 4; ++slot)
      slots_.PlaySound(slot, std::string(1, char('a' + slot - 1)) + ".wav");
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  slots_.FreeMidi();
  slots_.FreeWaves();
  freed = true;
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  stop = true;
  audio.join();
  EXPECT_EQ(peak_after.load(), 0.0f)
      << "nothing plays after shut-down" << (music ? "" : " (no music)");
  EXPECT_EQ(mixer_.open_waves(), 0);
  for (int slot = 0; slot <= 4; ++slot) EXPECT_EQ(slots_.handle(slot), 0);
  // The game's calls after shut-down do nothing.
  slots_.PlaySound(1, "a.wav");
  slots_.FreeWaves();
  slots_.PlayMusic("teon.mid");
  EXPECT_EQ(mixer_.open_waves(), 0);
}

// The real device with SDL's dummy driver: everything mixed reaches the WAV copy.
TEST(DeviceSound, WritesWhatItPlaysToTheAudioOutFile) {
  const std::string dat = v6test::TempDir("devdat");
  const std::string wav = v6test::TempDir("devout") + "/out.wav";
  std::vector<int> ramp;
  for (int i = 0; i < 2000; ++i) {
    ramp.push_back((i * 131) % 20000 - 10000);
    ramp.push_back(-((i * 71) % 16000));
  }
  WriteBytes(dat + "/1.wav", ConstantWav(10, 0, 0));
  WriteBytes(dat + "/known.wav", v6test::MakeWav(2, kRate, 16, ramp));
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  {
    std::unique_ptr<Sound> sound = MakeDeviceSound(dat, wav);
    ASSERT_TRUE(sound);
    sound->OpenWaves();
    sound->SetMidiDevice();
    sound->PlaySound(2, "known.wav");
    // The dummy driver runs in real time: wait until the copy holds half a second more.
    std::error_code ec;
    const auto start = std::filesystem::file_size(wav, ec);
    for (int i = 0; i < 500; ++i) {
      if (std::filesystem::file_size(wav, ec) > start + kRate * 2) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    sound->FreeMidi();
    sound->FreeWaves();
  }
  unsetenv("SDL_AUDIODRIVER");
  const std::string bytes = v6test::ReadText(wav);
  PcmWave pcm;
  WaveFormat format;
  std::string error;
  ASSERT_TRUE(
      DecodeWave(std::vector<uint8_t>(bytes.begin(), bytes.end()), kRate, &pcm, &error, &format))
      << error;
  EXPECT_EQ(format.channels, 2);
  EXPECT_EQ(format.bits, 16);
  EXPECT_EQ(format.rate, kRate);
  EXPECT_EQ(bytes.size(), 44 + pcm.samples.size() * 2) << "header sizes fixed on close";
  // The known wave appears once, whole, after silence.
  const auto it = std::search(pcm.samples.begin(), pcm.samples.end(), ramp.begin(), ramp.end(),
                              [](int16_t a, int b) { return a == b; });
  ASSERT_NE(it, pcm.samples.end()) << "the wave is in the output";
  EXPECT_TRUE(std::all_of(pcm.samples.begin(), it, [](int16_t s) { return s == 0; }));
}

}  // namespace
}  // namespace v6

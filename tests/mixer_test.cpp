// The wave mixer: WAV decoding and conversion, channel queues and overlap, freeing waves that
// are playing or queued, and the audio thread mixing while the UI thread changes the queues.
#include "platform/mixer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/wave_file.h"
#include "tests/fixtures/audio/media.h"
#include "tests/test_support.h"

namespace v6 {
namespace {

using v6test::ConstantWav;
using v6test::MakeWav;

// Mixes `frames` frames in blocks of the given sizes (cycled), as a device would, and returns
// them as 16-bit values the way the output copy stores them.
std::vector<int> MixFrames(Mixer& m, int frames, std::vector<int> blocks = {512}) {
  // Every test starts from a zeroed buffer, so frames with nothing to play are expected to read as
  // exact zeros.
  std::vector<float> buf(2 * size_t(frames), 0.0f);
  for (int done = 0, b = 0; done < frames; ++b) {
    // The last block is cut to the frames still wanted, so exactly `frames` frames are taken from
    // the mixer and a second call carries on where this one ended.
    const int n = std::min(blocks[b % blocks.size()], frames - done);
    m.Mix(buf.data() + 2 * done, n);
    done += n;
  }
  std::vector<int> out;
  for (float f : buf) out.push_back(FloatToPcm16(f));
  return out;
}

// The right side carries the negated value, so swapped or merged sides show up in the output. The
// wave is made at the mixer's own rate, so `frames` is also its length when mixed.
int OpenConstant(Mixer& m, int frames, int value) {
  PcmWave w;
  EXPECT_TRUE(DecodeWave(ConstantWav(frames, value, -value), 44100, &w, nullptr));
  return m.OpenWave(std::move(w));
}

TEST(WaveDecode, ConvertsToStereo16AtTheMixerRate) {
  struct Case {
    const char* what;
    int channels, rate, bits;
    std::vector<int> in;
    std::vector<int> out;  // interleaved stereo after conversion to 44.1 kHz
  };
  // Eight-bit values become (v - 128) * 256: 255 gives 32512 and 0 gives -32768. At half rate the
  // frame between 0 and 1000 is 500. At quarter rate the steps are 100, and past the last input
  // sample its value is held, which keeps the output at four frames for each input sample.
  const Case cases[] = {
      {"16-bit stereo as is", 2, 44100, 16, {100, -200, 300, -400}, {100, -200, 300, -400}},
      {"16-bit mono doubled", 1, 44100, 16, {1000, -1000}, {1000, 1000, -1000, -1000}},
      {"8-bit unsigned centred at 128",
       1,
       44100,
       8,
       {128, 255, 0},
       {0, 0, 32512, 32512, -32768, -32768}},
      {"8-bit stereo", 2, 44100, 8, {129, 127}, {256, -256}},
      {"half rate interpolated", 1, 22050, 16, {0, 1000}, {0, 0, 500, 500, 1000, 1000, 1000, 1000}},
      {"quarter rate",
       1,
       11025,
       16,
       {0, 400},
       {0, 0, 100, 100, 200, 200, 300, 300, 400, 400, 400, 400, 400, 400, 400, 400}},
  };
  for (const Case& c : cases) {
    PcmWave w;
    std::string error;
    ASSERT_TRUE(DecodeWave(MakeWav(c.channels, c.rate, c.bits, c.in), 44100, &w, &error))
        << c.what << ": " << error;
    EXPECT_EQ(std::vector<int>(w.samples.begin(), w.samples.end()), c.out) << c.what;
  }
  // Other common rates keep the wave's duration.
  for (int rate : {8000, 22050, 32000, 48000}) {
    PcmWave w;
    // A tenth of a second at each rate: 800 samples at 8000 and 4800 at 48000 both have to come
    // out as 4410 frames.
    ASSERT_TRUE(
        DecodeWave(MakeWav(1, rate, 16, std::vector<int>(rate / 10, 7)), 44100, &w, nullptr));
    EXPECT_EQ(w.frames(), 4410) << rate;
  }
}

TEST(WaveDecode, RefusesWhatIsNotPlainPcm) {
  const std::vector<uint8_t> good = MakeWav(1, 22050, 16, std::vector<int>(100, 5));
  // Overwrites bytes in a copy without changing its length, so the patch has to fit inside the
  // file and everything around it stays valid.
  auto with = [&good](size_t at, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> b = good;
    std::copy(bytes.begin(), bytes.end(), b.begin() + at);
    return b;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // The patched offsets are the fields of the usual 44-byte WAV header. One 16-bit channel needs a
  // block size of 2, so a block size of 4 contradicts it.
  const Case cases[] = {
      {"empty", {}},
      {"data cut short", std::vector<uint8_t>(good.begin(), good.end() - 10)},
      {"data cut by one byte", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"cut inside the fmt chunk", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
      {"no data chunk", std::vector<uint8_t>(good.begin(), good.begin() + 36)},
      {"not RIFF", with(0, {'R', 'I', 'F', 'X'})},
      {"float samples", with(20, {3, 0})},
      {"three channels", with(22, {3, 0})},
      {"24 bits", with(34, {24, 0})},
      {"block size disagrees", with(32, {4, 0})},
      {"zero rate", with(24, {0, 0, 0, 0})},
  };
  for (const Case& c : cases) {
    PcmWave w;
    EXPECT_FALSE(DecodeWave(c.bytes, 44100, &w, nullptr)) << c.what;
  }
  Mixer m(44100, 31);
  // A failed open returns 0, which is therefore no usable handle, and leaves no wave behind.
  EXPECT_EQ(m.OpenWaveFile(v6test::FixturePath("audio/truncated.wav")), 0);
  EXPECT_EQ(m.OpenWaveFile(v6test::TempDir("mixer") + "/missing.wav"), 0);
  EXPECT_EQ(m.open_waves(), 0);
}

TEST(Mixer, ChannelQueuesPlayInTurnWhileChannelsOverlap) {
  Mixer m(44100, 31);
  const int a = OpenConstant(m, 100, 1000);
  const int b = OpenConstant(m, 50, 2000);
  const int c = OpenConstant(m, 80, 300);
  ASSERT_TRUE(m.PlayWave(1, a, Mixer::PlayMode::Queue, 0));
  ASSERT_TRUE(m.PlayWave(1, b, Mixer::PlayMode::Queue, 0));
  ASSERT_TRUE(m.PlayWave(0, c, Mixer::PlayMode::Queue, 0));
  // Odd block sizes make the queue cross block edges in the middle of a wave.
  const std::vector<int> out = MixFrames(m, 200, {7, 64, 129});
  // The channels add up: frame 0 is 1000 + 300, frame 90 is 1000 alone, frame 120 is the second
  // wave's 2000, and from frame 150 on there is silence.
  for (int i = 0; i < 200; ++i) {
    const int ch1 = i < 100 ? 1000 : i < 150 ? 2000 : 0;
    const int ch0 = i < 80 ? 300 : 0;
    ASSERT_EQ(out[2 * i], ch1 + ch0) << "frame " << i;
    ASSERT_EQ(out[2 * i + 1], -(ch1 + ch0)) << "frame " << i;
  }
  EXPECT_EQ(m.queued(1), 0);
}

TEST(Mixer, LoopCountRepeatsAndRefusesWhatItCannotPlay) {
  Mixer m(44100, 31);
  const int a = OpenConstant(m, 10, 500);
  // The loop count is the number of repeats after the first time through, so 2 plays the 10 frames
  // three times, 30 in all.
  ASSERT_TRUE(m.PlayWave(4, a, Mixer::PlayMode::Queue, 2));
  const std::vector<int> out = MixFrames(m, 40);
  for (int i = 0; i < 40; ++i) ASSERT_EQ(out[2 * i], i < 30 ? 500 : 0) << i;

  struct Case {
    int channel, handle, loops;
  };
  // Channel numbers out of range, a handle that was never given out, the handle 0 and a negative
  // loop count.
  const Case refused[] = {{5, a, 0},       {-1, a, 0}, {Mixer::kMaxChannels, a, 0},
                          {0, a + 100, 0}, {0, 0, 0},  {0, a, -1}};
  for (const Case& c : refused) {
    EXPECT_FALSE(m.PlayWave(c.channel, c.handle, Mixer::PlayMode::Queue, c.loops))
        << c.channel << " " << c.handle << " " << c.loops;
  }
  // Nothing is mixed in between, so no entry drains and the queue fills to exactly its length.
  for (int i = 0; i < Mixer::kQueueLength; ++i)
    ASSERT_TRUE(m.PlayWave(2, a, Mixer::PlayMode::Queue, 0));
  EXPECT_FALSE(m.PlayWave(2, a, Mixer::PlayMode::Queue, 0)) << "a full queue takes no more";
}

TEST(Mixer, FreeingStopsAPlayingWaveAndSkipsAQueuedOne) {
  Mixer m(44100, 31);
  const int a = OpenConstant(m, 100, 1000);
  const int b = OpenConstant(m, 20, 2000);
  const int c = OpenConstant(m, 20, 3000);
  for (int h : {a, b, c}) ASSERT_TRUE(m.PlayWave(0, h, Mixer::PlayMode::Queue, 0));
  // Index 18 is the left side of frame 9, the last one mixed, so the first wave is freed with 90
  // frames still to play.
  EXPECT_EQ(MixFrames(m, 10)[18], 1000);
  EXPECT_TRUE(m.FreeWave(a));  // playing: stops where it is, b starts from its beginning
  EXPECT_TRUE(m.FreeWave(c));  // queued: never plays
  EXPECT_FALSE(m.FreeWave(c));
  // Only b is left: 20 frames of 2000, then silence where c would have sounded.
  const std::vector<int> out = MixFrames(m, 50);
  for (int i = 0; i < 50; ++i) ASSERT_EQ(out[2 * i], i < 20 ? 2000 : 0) << i;
  // Having played to its end does not free b; its handle stays open until it is given back.
  EXPECT_EQ(m.open_waves(), 1);
}

TEST(Mixer, WaveHandedBackIsFreedOnceItHasPlayed) {
  Mixer m(44100, 31);
  const int a = OpenConstant(m, 30, 1000);
  ASSERT_TRUE(m.PlayWave(3, a, Mixer::PlayMode::Queue, 0));
  ASSERT_TRUE(m.FreeWaveWhenDone(a));
  // The wave is still queued, so handing it back must not close it yet.
  EXPECT_EQ(m.open_waves(), 1);
  const std::vector<int> out = MixFrames(m, 40);
  EXPECT_EQ(out[2 * 29], 1000) << "handing back does not cut the wave";
  EXPECT_EQ(out[2 * 30], 0);
  EXPECT_EQ(m.open_waves(), 0);
  EXPECT_FALSE(m.PlayWave(3, a, Mixer::PlayMode::Queue, 0)) << "the handle is gone";
  // A wave handed back that never played goes at once.
  const int b = OpenConstant(m, 30, 1000);
  ASSERT_TRUE(m.FreeWaveWhenDone(b));
  EXPECT_EQ(m.open_waves(), 0);
}

TEST(Mixer, QueuesChangeSafelyWhileTheAudioThreadMixes) {
  Mixer m(44100, 31);
  std::atomic<bool> stop{false};
  std::atomic<long> blocks{0};
  // The thread uses the mixer and the atomics by reference, so it has to be joined before they go
  // out of scope.
  std::thread audio([&] {
    std::vector<float> buf(2 * 64);
    while (!stop) {
      std::fill(buf.begin(), buf.end(), 0.0f);
      m.Mix(buf.data(), 64);
      // Counted after Mix returns, so the number stands for finished blocks.
      ++blocks;
    }
  });
  std::vector<int> live;
  for (int i = 0; i < 3000; ++i) {
    const int h = OpenConstant(m, 1 + (i * 37) % 300, 100);
    // The result is ignored because a channel's queue may be full at this moment; the wave is open
    // either way and still has to be released.
    m.PlayWave(i % 5, h, Mixer::PlayMode::Queue, i % 3 == 0 ? 1 : 0);
    live.push_back(h);
    // Of every four waves one is freed from the middle of the list and one is handed back from its
    // front, whatever state they are in. The other two pile up, leaving 1500 for FreeAllWaves.
    if (i % 4 == 1) {
      m.FreeWave(live[live.size() / 2]);
      live.erase(live.begin() + live.size() / 2);
    } else if (i % 4 == 2) {
      m.FreeWaveWhenDone(live.front());
      live.erase(live.begin());
    }
  }
  m.FreeAllWaves();
  // The first block to finish after this may have begun before the waves were freed. Waiting for a
  // second one makes sure a whole block was mixed after the release.
  const long seen = blocks;
  while (blocks < seen + 2) std::this_thread::yield();
  stop = true;
  audio.join();
  EXPECT_EQ(m.open_waves(), 0);
  for (int v : MixFrames(m, 256)) ASSERT_EQ(v, 0);
}

}  // namespace
}  // namespace v6

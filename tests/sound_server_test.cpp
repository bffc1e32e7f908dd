// The sound through a sound server: a private PulseAudio (tests/sound_server.h) takes the game's
// sound on the game's own stream, in whole blocks, and what reaches its output is what the game
// rendered. When the server goes away the sound goes silent and closes; without a server, or with
// SDL's drivers asked for by name, the sound goes through SDL as before.
#include "platform/sound_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio_device.h"
#include "tests/sound_server.h"
#include "tests/test_support.h"

namespace v6 {
namespace {

// A square wave of ±kLevel with a period of kPeriod frames, counting the blocks asked for.
constexpr float kLevel = 0.25f;
constexpr int kPeriod = 100;

struct SquareRender {
  std::mutex mu;
  std::condition_variable cv;
  long frame = 0;
  std::set<int> block_sizes;
  long blocks = 0;
  bool hold = false;  // blocks are held until released
  bool held = false;  // a block is being held now

  void Render(float* out, int frames) {
    std::unique_lock<std::mutex> lock(mu);
    ++blocks;
    if (hold) {
      held = true;
      cv.notify_all();
      cv.wait(lock, [this] { return !hold; });
      held = false;
      return;
    }
    for (int i = 0; i < frames; ++i, ++frame) {
      const float v = (frame % kPeriod) < kPeriod / 2 ? kLevel : -kLevel;
      out[2 * i] += v;
      out[2 * i + 1] += v;
    }
    block_sizes.insert(frames);
    cv.notify_all();
  }
  bool WaitFor(long n, bool want_held = false) {
    std::unique_lock<std::mutex> lock(mu);
    return cv.wait_for(lock, std::chrono::seconds(20),
                       [&] { return blocks >= n && (!want_held || held); });
  }
  long Blocks() {
    std::lock_guard<std::mutex> lock(mu);
    return blocks;
  }
  void Hold(bool on) {
    std::lock_guard<std::mutex> lock(mu);
    hold = on;
    cv.notify_all();
  }
};

class SoundServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ =
        std::make_unique<v6test::PrivateSoundServer>(v6test::TempDir("sound_server"), "s16le");
    for (const auto& [name, value] : server_->ClientEnv()) setenv(name.c_str(), value.c_str(), 1);
    unsetenv("SDL_AUDIODRIVER");
  }
  void TearDown() override { server_.reset(); }

  void StartServer() { server_->Start(); }

  std::unique_ptr<AudioDevice> Open(const std::shared_ptr<SquareRender>& render) {
    AudioDeviceOptions options;
    return AudioDevice::Open(options,
                             [render](float* out, int frames) { render->Render(out, frames); });
  }

  std::unique_ptr<v6test::PrivateSoundServer> server_;
};

TEST_F(SoundServerTest, TheSoundReachesTheServersOutputInWholeBlocksAndGoesSilentWithoutIt) {
  StartServer();
  auto render = std::make_shared<SquareRender>();
  std::unique_ptr<AudioDevice> device = Open(render);
  ASSERT_TRUE(device);
  EXPECT_EQ(device->driver(), kServerOutputDriver);
  ASSERT_TRUE(render->WaitFor(20)) << "the stream asks for no sound";

  // The wave arrives as rendered: after the silence before the stream started, a second and
  // more of samples at ±kLevel (the server's output keeps 16 bits), alike on both sides, in
  // runs of half a period. On a loaded machine the server may fall behind the stream and play
  // silence between blocks, or the recorder may lose a stretch: silent frames are passed over,
  // and a few runs cut short where that happened are let be, but not a wrong sample.
  const std::vector<float> out = server_->Record(2000);
  std::vector<float> heard;  // the left side of every frame that is not silent
  int off_level = 0;
  for (size_t f = 0; f + 1 < out.size(); f += 2) {
    if (out[f] == 0 && out[f + 1] == 0) continue;
    heard.push_back(out[f]);
    for (int c = 0; c < 2; ++c) {
      if (std::fabs(std::fabs(out[f + c]) - kLevel) > 1e-3f) ++off_level;
    }
    if (out[f] != out[f + 1]) ++off_level;
  }
  ASSERT_GT(heard.size(), size_t(44100)) << "less than a second of sound reached the output";
  EXPECT_EQ(off_level, 0);
  int runs = 0, whole_runs = 0, length = 1;
  for (size_t f = 1; f < heard.size(); ++f) {
    if ((heard[f] > 0) == (heard[f - 1] > 0)) {
      ++length;
      continue;
    }
    if (runs++ > 0) whole_runs += length == kPeriod / 2;  // the first run may start anywhere
    length = 1;
  }
  EXPECT_GE(runs, static_cast<int>(heard.size() / (kPeriod / 2)) * 9 / 10);
  EXPECT_GE(whole_runs, runs * 9 / 10) << whole_runs << " of " << runs << " runs whole";
  {
    std::lock_guard<std::mutex> lock(render->mu);
    EXPECT_EQ(render->block_sizes, std::set<int>{kServerOutputBlockFrames});
  }

  // The server goes away: the sound goes on being asked for, heard by no one, and closes.
  server_->Stop();
  const long before = render->Blocks();
  ASSERT_TRUE(render->WaitFor(before + 20)) << "the sound stopped with the server";
  EXPECT_TRUE(device->Close());
  const long after_close = render->Blocks();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(render->Blocks(), after_close) << "rendered after the close";
}

// Closing waits for a block being filled, but not for ever: a fill that never returns leaves
// the stream's thread behind, and the game goes on closing.
TEST_F(SoundServerTest, ClosingIsBoundedWhenABlockNeverReturns) {
  StartServer();
  auto render = std::make_shared<SquareRender>();
  std::unique_ptr<AudioDevice> device = Open(render);
  ASSERT_TRUE(device);
  ASSERT_EQ(device->driver(), kServerOutputDriver);
  ASSERT_TRUE(render->WaitFor(3));
  render->Hold(true);
  ASSERT_TRUE(render->WaitFor(1, true)) << "no block came to be held";
  EXPECT_FALSE(device->Close());
  EXPECT_FALSE(device->Close()) << "asked again, the same answer";
  device.reset();
  render->Hold(false);  // the thread left behind goes on, heard by no one
}

// The sound goes through SDL when no server answers, or when SDL's drivers are asked for.
TEST_F(SoundServerTest, WithoutAServerOrWithSdlsDriverAskedForTheSoundGoesThroughSdl) {
  struct Case {
    const char* what;
    bool server;
    const char* sdl_driver;  // SDL_AUDIODRIVER, or null
  };
  for (const Case c :
       {Case{"no server", false, nullptr}, Case{"SDL's dummy driver asked for", true, "dummy"}}) {
    SCOPED_TRACE(c.what);
    if (c.server && !server_->running()) StartServer();
    if (c.sdl_driver) setenv("SDL_AUDIODRIVER", c.sdl_driver, 1);
    auto render = std::make_shared<SquareRender>();
    std::unique_ptr<AudioDevice> device = Open(render);
    ASSERT_TRUE(device);
    EXPECT_NE(device->driver(), kServerOutputDriver);
    if (c.sdl_driver) {
      EXPECT_EQ(device->driver(), c.sdl_driver);
    }
    EXPECT_TRUE(render->WaitFor(3)) << "SDL's device asks for no sound";
    EXPECT_TRUE(device->Close());
    unsetenv("SDL_AUDIODRIVER");
  }
}

}  // namespace
}  // namespace v6

// The sound device: its callback renders in blocks, and closing it is bounded even when the
// callback never returns (the game then goes on closing and leaves the device behind).
#include "platform/audio_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/test_support.h"

namespace v6 {
namespace {

// A render function that can be held inside a block until released.
struct HeldRender {
  std::mutex mu;
  std::condition_variable cv;
  long blocks = 0;
  bool hold = false;
  bool held = false;  // a block is being held now

  void Block() {
    std::unique_lock<std::mutex> lock(mu);
    ++blocks;
    held = hold;
    cv.notify_all();
    cv.wait(lock, [this] { return !hold; });
    held = false;
  }
  bool WaitFor(long n, bool want_held) {
    std::unique_lock<std::mutex> lock(mu);
    return cv.wait_for(lock, std::chrono::seconds(20),
                       [&] { return blocks >= n && (!want_held || held); });
  }
  void Hold(bool on) {
    std::lock_guard<std::mutex> lock(mu);
    hold = on;
    cv.notify_all();
  }
};

class AudioDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
  std::unique_ptr<AudioDevice> Open(const std::shared_ptr<HeldRender>& render) {
    AudioDeviceOptions options;
    return AudioDevice::Open(options, [render](float*, int) { render->Block(); });
  }
};

// Runs before the test below, which leaves a stuck device behind that no later open gets past.
// SDL's dummy driver plays to no one, so its blocks are long unless its output is copied to
// a file, which keeps the blocks of a real device.
TEST_F(AudioDeviceTest, TheDummyDriversBlocksAreLongUnlessItsOutputIsCopied) {
  struct Case {
    const char* what;
    bool copied;
    int frames;
  };
  const std::string dir = v6test::TempDir("audio_device");
  for (const Case c : {Case{"heard by no one", false, kUnheardBufferFrames},
                       Case{"copied to a file", true, AudioDeviceOptions{}.buffer_frames}}) {
    SCOPED_TRACE(c.what);
    struct Seen {
      std::mutex mu;
      std::condition_variable cv;
      std::vector<int> frames;
    };
    auto seen = std::make_shared<Seen>();
    AudioDeviceOptions options;
    if (c.copied) options.copy_to_wav = dir + "/copy.wav";
    std::unique_ptr<AudioDevice> device = AudioDevice::Open(options, [seen](float*, int frames) {
      std::lock_guard<std::mutex> lock(seen->mu);
      seen->frames.push_back(frames);
      seen->cv.notify_all();
    });
    ASSERT_TRUE(device) << "not even SDL's dummy driver opens";
    EXPECT_EQ(device->driver(), "dummy");
    {
      std::unique_lock<std::mutex> lock(seen->mu);
      ASSERT_TRUE(seen->cv.wait_for(lock, std::chrono::seconds(20),
                                    [&] { return seen->frames.size() >= 2; }));
    }
    EXPECT_TRUE(device->Close());
    for (int frames : seen->frames) EXPECT_EQ(frames, c.frames);
  }
}

TEST_F(AudioDeviceTest, ClosingEndsTheCallbacksAndIsBoundedWhenOneNeverReturns) {
  struct Case {
    const char* what;
    bool stuck;
  };
  for (const Case c : {Case{"callbacks that return", false}, Case{"a callback held", true}}) {
    SCOPED_TRACE(c.what);
    auto render = std::make_shared<HeldRender>();
    std::unique_ptr<AudioDevice> device = Open(render);
    ASSERT_TRUE(device) << "not even SDL's dummy driver opens";
    ASSERT_TRUE(render->WaitFor(3, false)) << "the callback does not run";
    if (c.stuck) {
      render->Hold(true);
      ASSERT_TRUE(render->WaitFor(1, true)) << "no callback came to be held";
    }
    EXPECT_EQ(device->Close(), !c.stuck);
    EXPECT_EQ(device->Close(), !c.stuck) << "asked again, the same answer";
    long after_close = 0;
    {
      std::lock_guard<std::mutex> lock(render->mu);
      after_close = render->blocks;
    }
    render->Hold(false);
    device.reset();
    if (!c.stuck) {
      // Nothing calls the render function any more once the close has said so.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      std::lock_guard<std::mutex> lock(render->mu);
      EXPECT_EQ(render->blocks, after_close);
    }
  }
}

}  // namespace
}  // namespace v6

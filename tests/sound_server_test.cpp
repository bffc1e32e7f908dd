// The sound through a sound server: a private PulseAudio (its own folder and socket, a null
// sink as the output, stopped with the test) takes the game's sound on the game's own stream,
// in whole blocks, and what reaches its output is what the game rendered. When the server
// goes away the sound goes silent and closes; without a server, or with SDL's drivers asked
// for by name, the sound goes through SDL as before.
#include "platform/sound_server.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>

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
#include "tests/child_process.h"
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

  void Render(float* out, int frames) {
    std::lock_guard<std::mutex> lock(mu);
    for (int i = 0; i < frames; ++i, ++frame) {
      const float v = (frame % kPeriod) < kPeriod / 2 ? kLevel : -kLevel;
      out[2 * i] += v;
      out[2 * i + 1] += v;
    }
    block_sizes.insert(frames);
    ++blocks;
    cv.notify_all();
  }
  bool WaitForBlocks(long n) {
    std::unique_lock<std::mutex> lock(mu);
    return cv.wait_for(lock, std::chrono::seconds(20), [&] { return blocks >= n; });
  }
  long Blocks() {
    std::lock_guard<std::mutex> lock(mu);
    return blocks;
  }
};

// Whether a client can connect to the unix socket at `path`.
bool Answers(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return ok;
}

class SoundServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = v6test::TempDir("sound_server");
    socket_ = dir_ + "/native";
    // The server's folder for the client library too: no user's settings or cookie.
    env_ = {{"HOME", dir_}, {"XDG_RUNTIME_DIR", dir_}, {"XDG_CONFIG_HOME", dir_}};
    for (const auto& [name, value] : env_) setenv(name.c_str(), value.c_str(), 1);
    setenv("PULSE_SERVER", ("unix:" + socket_).c_str(), 1);
    unsetenv("SDL_AUDIODRIVER");
  }
  void TearDown() override { v6test::Stop(server_); }

  void StartServer() {
    ASSERT_TRUE(v6test::OnPath("pulseaudio")) << "pulseaudio is not installed (scripts/setup.sh)";
    server_ =
        v6test::Spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                       "--use-pid-file=no", "--disable-shm=yes", "-L", "module-null-sink", "-L",
                       "module-native-protocol-unix auth-anonymous=1 socket=" + socket_},
                      env_, -1, -1);
    for (int i = 0; i < 200 && !Answers(socket_); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(Answers(socket_)) << "the private sound server did not start";
  }

  std::unique_ptr<AudioDevice> Open(const std::shared_ptr<SquareRender>& render) {
    AudioDeviceOptions options;
    return AudioDevice::Open(options,
                             [render](float* out, int frames) { render->Render(out, frames); });
  }

  // What the null sink plays, as parec records it from its monitor, for about `ms`.
  std::vector<float> RecordOutput(int ms) {
    const v6test::CommandResult rec =
        v6test::RunCommand({"parec", "-d", "null.monitor", "--raw", "--format=float32le",
                            "--rate=44100", "--channels=2"},
                           env_, std::chrono::milliseconds(ms));
    std::vector<float> samples(rec.out.size() / sizeof(float));
    std::memcpy(samples.data(), rec.out.data(), samples.size() * sizeof(float));
    return samples;
  }

  std::string dir_, socket_;
  std::map<std::string, std::string> env_;
  pid_t server_ = -1;
};

TEST_F(SoundServerTest, TheSoundReachesTheServersOutputInWholeBlocksAndGoesSilentWithoutIt) {
  StartServer();
  auto render = std::make_shared<SquareRender>();
  std::unique_ptr<AudioDevice> device = Open(render);
  ASSERT_TRUE(device);
  EXPECT_EQ(device->driver(), kServerOutputDriver);
  ASSERT_TRUE(render->WaitForBlocks(20)) << "the stream asks for no sound";

  // The wave arrives as rendered: after the silence before the stream started, a run of a
  // whole second of samples at ±kLevel (the server's output keeps 16 bits) on both sides,
  // changing sign twice a period.
  const std::vector<float> out = RecordOutput(1500);
  ASSERT_GT(out.size(), size_t(2 * 44100)) << "parec recorded too little";
  size_t first = 0;
  while (first < out.size() && std::fabs(out[first]) < 1e-3f) ++first;
  ASSERT_LT(first + 2 * 44100, out.size()) << "nothing but silence reached the output";
  int off_level = 0, sign_changes = 0;
  for (size_t f = first / 2; f < first / 2 + 44100; ++f) {
    for (int c = 0; c < 2; ++c) {
      if (std::fabs(std::fabs(out[2 * f + c]) - kLevel) > 1e-3f) ++off_level;
    }
    if (f > first / 2 && (out[2 * f] > 0) != (out[2 * f - 2] > 0)) ++sign_changes;
  }
  EXPECT_EQ(off_level, 0);
  EXPECT_NEAR(sign_changes, 2.0 * 44100 / kPeriod, 2);
  {
    std::lock_guard<std::mutex> lock(render->mu);
    EXPECT_EQ(render->block_sizes, std::set<int>{kServerOutputBlockFrames});
  }

  // The server goes away: the sound goes on being asked for, heard by no one, and closes.
  v6test::Stop(server_);
  const long before = render->Blocks();
  ASSERT_TRUE(render->WaitForBlocks(before + 20)) << "the sound stopped with the server";
  EXPECT_TRUE(device->Close());
  const long after_close = render->Blocks();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(render->Blocks(), after_close) << "rendered after the close";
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
    if (c.server && server_ <= 0) StartServer();
    if (c.sdl_driver) setenv("SDL_AUDIODRIVER", c.sdl_driver, 1);
    auto render = std::make_shared<SquareRender>();
    std::unique_ptr<AudioDevice> device = Open(render);
    ASSERT_TRUE(device);
    EXPECT_NE(device->driver(), kServerOutputDriver);
    if (c.sdl_driver) {
      EXPECT_EQ(device->driver(), c.sdl_driver);
    }
    EXPECT_TRUE(render->WaitForBlocks(3)) << "SDL's device asks for no sound";
    EXPECT_TRUE(device->Close());
    unsetenv("SDL_AUDIODRIVER");
  }
}

}  // namespace
}  // namespace v6

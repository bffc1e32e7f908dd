// The game's own stream to a PulseAudio server (or PipeWire's PulseAudio service). libpulse
// is opened when the sound device opens, so that the game starts and plays through SDL
// where it is missing. One thread of the game's own runs the stream's main loop: each
// request of the server's is for a whole block, which the thread fills at once.
#include <dlfcn.h>
#include <pthread.h>
#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/mainloop.h>
#include <pulse/stream.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/sound_server.h"

namespace v6 {
namespace {

// How long connecting may take before the game gives up on the server and uses SDL.
constexpr std::chrono::milliseconds kConnectBound{1500};

// The calls taken from libpulse, looked up once.
struct Pulse {
// NOLINTNEXTLINE(bugprone-macro-parentheses): a declaration's name, not an expression
#define V6_PULSE_CALL(name) decltype(&::name) name = nullptr;
#define V6_PULSE_CALLS(X)       \
  X(pa_mainloop_new)            \
  X(pa_mainloop_free)           \
  X(pa_mainloop_get_api)        \
  X(pa_mainloop_prepare)        \
  X(pa_mainloop_poll)           \
  X(pa_mainloop_dispatch)       \
  X(pa_mainloop_wakeup)         \
  X(pa_context_new)             \
  X(pa_context_connect)         \
  X(pa_context_get_state)       \
  X(pa_context_disconnect)      \
  X(pa_context_unref)           \
  X(pa_stream_new)              \
  X(pa_stream_connect_playback) \
  X(pa_stream_get_state)        \
  X(pa_stream_writable_size)    \
  X(pa_stream_write)            \
  X(pa_stream_disconnect)       \
  X(pa_stream_unref)
  V6_PULSE_CALLS(V6_PULSE_CALL)
#undef V6_PULSE_CALL

  // Null when the library or any of its calls is missing.
  static const Pulse* Get() {
    static const Pulse* const pulse = []() -> const Pulse* {
      void* lib = dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
      if (!lib) return nullptr;
      static Pulse calls;
      bool all = true;
#define V6_PULSE_LOOKUP(name)                                          \
  calls.name = reinterpret_cast<decltype(&::name)>(dlsym(lib, #name)); \
  all = all && calls.name != nullptr;
      V6_PULSE_CALLS(V6_PULSE_LOOKUP)
#undef V6_PULSE_LOOKUP
      return all ? &calls : nullptr;
    }();
    return pulse;
  }
#undef V6_PULSE_CALLS
};

class PulseOutput final : public ServerOutput {
 public:
  struct State {
    const Pulse* pa = nullptr;
    pa_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    FillFn fill;
    int rate = 44100;
    std::atomic<bool> quit{false};
    std::atomic<bool> connected{true};
    std::mutex mu;
    std::condition_variable cv;
    bool finished = false;  // the thread has left the server and calls fill no more

    // Leaves the server in order: the stream, then the connection, then the loop.
    void Leave() {
      if (stream) {
        pa->pa_stream_disconnect(stream);
        pa->pa_stream_unref(stream);
        stream = nullptr;
      }
      if (context) {
        pa->pa_context_disconnect(context);
        pa->pa_context_unref(context);
        context = nullptr;
      }
      if (loop) {
        pa->pa_mainloop_free(loop);
        loop = nullptr;
      }
    }

    // One turn of the loop, waiting at most `timeout_us` (-1: until something comes).
    bool Turn(int timeout_us) {
      return pa->pa_mainloop_prepare(loop, timeout_us) >= 0 && pa->pa_mainloop_poll(loop) >= 0 &&
             pa->pa_mainloop_dispatch(loop) >= 0;
    }

    bool Up() const {
      return pa->pa_context_get_state(context) == PA_CONTEXT_READY &&
             pa->pa_stream_get_state(stream) == PA_STREAM_READY;
    }

    void Run() {
      pthread_setname_np(pthread_self(), "v6sound");
      const size_t block_bytes = size_t(kServerOutputBlockFrames) * 2 * sizeof(float);
      std::vector<float> block(size_t(kServerOutputBlockFrames) * 2);
      while (!quit.load()) {
        // Every whole block the server has room for, then a wait for its next request.
        size_t room = pa->pa_stream_writable_size(stream);
        while (room != size_t(-1) && room >= block_bytes && !quit.load()) {
          fill(block.data(), kServerOutputBlockFrames);
          if (pa->pa_stream_write(stream, block.data(), block_bytes, nullptr, 0, PA_SEEK_RELATIVE) <
              0) {
            break;
          }
          room -= block_bytes;
        }
        if (quit.load()) break;
        if (!Turn(-1) || !Up()) {
          connected = false;
          break;
        }
      }
      {
        std::lock_guard<std::mutex> lock(mu);
        Leave();
      }
      // The server went away: the blocks go on being asked for in real time, heard by no
      // one, so that the game's sounds still start and end as they would.
      using Clock = std::chrono::steady_clock;
      const auto period = std::chrono::microseconds(1'000'000LL * kServerOutputBlockFrames / rate);
      auto next = Clock::now();
      std::unique_lock<std::mutex> lock(mu);
      while (!quit.load()) {
        lock.unlock();
        fill(block.data(), kServerOutputBlockFrames);
        lock.lock();
        next += period;
        cv.wait_until(lock, next, [this] { return quit.load(); });
      }
      finished = true;
      cv.notify_all();
    }
  };

  explicit PulseOutput(std::shared_ptr<State> state) : state_(std::move(state)) {
    thread_ = std::thread([s = state_] { s->Run(); });
  }
  ~PulseOutput() override { Stop(std::chrono::seconds(2)); }

  bool Stop(std::chrono::milliseconds bound) override {
    if (!thread_.joinable()) return stopped_;
    {
      std::lock_guard<std::mutex> lock(state_->mu);
      state_->quit = true;
      state_->cv.notify_all();
    }
    // The loop is freed only by the thread, after it has seen the quit: until then the
    // wake-up reaches a live loop. (The lock keeps the two apart.)
    {
      std::unique_lock<std::mutex> lock(state_->mu);
      if (state_->loop) state_->pa->pa_mainloop_wakeup(state_->loop);
      stopped_ = state_->cv.wait_for(lock, bound, [this] { return state_->finished; });
    }
    if (stopped_) {
      thread_.join();
    } else {
      thread_.detach();  // it keeps the state, and with it the fill, alive
    }
    return stopped_;
  }

  bool Connected() const override { return state_->connected.load(); }

 private:
  std::shared_ptr<State> state_;
  std::thread thread_;
  bool stopped_ = false;
};

}  // namespace

std::unique_ptr<ServerOutput> OpenServerOutput(int rate, ServerOutput::FillFn fill) {
  const Pulse* pa = Pulse::Get();
  if (!pa) return nullptr;
  auto state = std::make_shared<PulseOutput::State>();
  state->pa = pa;
  state->fill = std::move(fill);
  state->rate = rate;
  state->loop = pa->pa_mainloop_new();
  if (!state->loop) return nullptr;
  state->context = pa->pa_context_new(pa->pa_mainloop_get_api(state->loop), "valkana6");
  // No server is started for the game: without one it plays through SDL.
  if (!state->context ||
      pa->pa_context_connect(state->context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    state->Leave();
    return nullptr;
  }
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + kConnectBound;
  auto wait_for = [&](auto ready) {
    for (;;) {
      const int r = ready();
      if (r != 0) return r > 0;
      const auto left =
          std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
      if (left.count() <= 0 || !state->Turn(int(left.count()))) return false;
    }
  };
  const bool context_ready = wait_for([&] {
    const pa_context_state_t s = pa->pa_context_get_state(state->context);
    return s == PA_CONTEXT_READY ? 1 : PA_CONTEXT_IS_GOOD(s) ? 0 : -1;
  });
  if (!context_ready) {
    state->Leave();
    return nullptr;
  }
  const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, uint32_t(rate), 2};
  state->stream = pa->pa_stream_new(state->context, "sound", &format, nullptr);
  if (!state->stream) {
    state->Leave();
    return nullptr;
  }
  // Two blocks queued at the fullest, and a request for each block as soon as there is room
  // for it (early requests): the server then also keeps about a block of its own at the
  // output, and the sound thread and the server wake once a block, as regularly as a sound
  // card's fragments. (Adjusting the latency instead leaves the output's buffer at a
  // quarter of a block, which wakes the server more than half as often again.)
  const uint32_t block_bytes = uint32_t(kServerOutputBlockFrames * 2 * sizeof(float));
  pa_buffer_attr attr;
  attr.maxlength = uint32_t(-1);
  attr.tlength = block_bytes * kServerOutputBufferBlocks;
  attr.prebuf = uint32_t(-1);
  attr.minreq = block_bytes;
  attr.fragsize = uint32_t(-1);
  const auto flags = pa_stream_flags_t(PA_STREAM_EARLY_REQUESTS);
  if (pa->pa_stream_connect_playback(state->stream, nullptr, &attr, flags, nullptr, nullptr) < 0) {
    state->Leave();
    return nullptr;
  }
  const bool stream_ready = wait_for([&] {
    const pa_stream_state_t s = pa->pa_stream_get_state(state->stream);
    return s == PA_STREAM_READY ? 1 : PA_STREAM_IS_GOOD(s) ? 0 : -1;
  });
  if (!stream_ready) {
    state->Leave();
    return nullptr;
  }
  return std::make_unique<PulseOutput>(std::move(state));
}

}  // namespace v6

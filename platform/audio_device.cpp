// The sound device: the game's own stream to a sound server where one answers, otherwise SDL's
// device with its fallback to the dummy driver; the per-block callback and the WAV copy of
// the output.
#include "platform/audio_device.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/peak_limiter.h"
#include "platform/sound_server.h"
#include "platform/sound_system.h"
#include "platform/threads.h"
#include "platform/wave_file.h"

namespace v6 {

struct AudioDevice::Impl {
  AudioDeviceOptions options;
  RenderFn render;
  SDL_AudioDeviceID id = 0;
  std::unique_ptr<ServerOutput> server;  // the game's own stream, when it took the sound
  bool own_subsystem = false;            // SDL_InitSubSystem succeeded and must be balanced
  bool own_audio_init = false;           // SDL_AudioInit("dummy") without the subsystem count
  std::string driver;
  WaveWriter copy;
  PeakLimiter limiter{44100};  // set to the device's rate when it opens

  static void Callback(void* self, Uint8* stream, int len) {
    static_cast<Impl*>(self)->Fill(reinterpret_cast<float*>(stream), len / int(2 * sizeof(float)));
  }

  void Fill(float* out, int frames) {
    std::fill(out, out + 2 * size_t(frames), 0.0f);
    render(out, frames);
    limiter.Process(out, frames);
    if (copy.is_open()) copy.Write(out, frames);
  }

  bool OpenDevice() {
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = options.rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    // SDL's dummy driver plays to no one: unless its output is copied to a file, a block
    // may as well be long, which wakes the sound thread an eighth as often.
    const char* driver = SDL_GetCurrentAudioDriver();
    const std::string_view name = driver ? driver : "";
    const bool unheard = name == "dummy" && options.copy_to_wav.empty();
    // A sound server keeps its own buffer behind the block: the block is kept short, so
    // that the two together stay well under what a player hears as late.
    const bool server = name == "pulseaudio" || name == "pipewire";
    int frames = options.buffer_frames;
    if (unheard) frames = std::max(frames, kUnheardBufferFrames);
    if (server) frames = std::min(frames, kServerBufferFrames);
    want.samples = Uint16(frames);
    want.callback = &Impl::Callback;
    want.userdata = this;
    SDL_AudioSpec have;
    id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    return id != 0;
  }
};

std::unique_ptr<AudioDevice> AudioDevice::Open(const AudioDeviceOptions& options, RenderFn render) {
  auto impl = std::make_unique<Impl>();
  impl->options = options;
  impl->limiter = PeakLimiter(options.rate);
  impl->render = std::move(render);
  // A sound server that answers takes the sound on a stream of the game's own, unless SDL's
  // drivers are asked for by name (SDL_AUDIODRIVER=pulseaudio, dummy, disk, ...).
  if (MayHaveSound() && !SDL_getenv("SDL_AUDIODRIVER")) {
    Impl* raw = impl.get();
    if (!options.copy_to_wav.empty()) raw->copy.Open(options.copy_to_wav, options.rate);
    raw->server =
        OpenServerOutput(options.rate, [raw](float* out, int frames) { raw->Fill(out, frames); });
    if (raw->server) {
      raw->driver = kServerOutputDriver;
      return std::unique_ptr<AudioDevice>(new AudioDevice(std::move(impl)));
    }
  }
  bool opened = false;
  QuietAlsa();
  if (MayHaveSound() && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    impl->own_subsystem = true;
    opened = impl->OpenDevice();
    if (!opened) SDL_AudioQuit();  // the default driver has no device; start over on dummy
  }
  if (!opened) {
    if (SDL_AudioInit("dummy") == 0) {
      impl->own_audio_init = !impl->own_subsystem;
      opened = impl->OpenDevice();
    }
  }
  if (!opened) {
    if (impl->own_subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (impl->own_audio_init) SDL_AudioQuit();
    return nullptr;
  }
  const char* name = SDL_GetCurrentAudioDriver();
  impl->driver = name ? name : "";
  if (!options.copy_to_wav.empty() && !impl->copy.is_open()) {
    impl->copy.Open(options.copy_to_wav, options.rate);
  }
  SDL_PauseAudioDevice(impl->id, 0);
  return std::unique_ptr<AudioDevice>(new AudioDevice(std::move(impl)));
}

AudioDevice::AudioDevice(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

AudioDevice::~AudioDevice() { Close(); }

bool AudioDevice::Close() {
  if (close_tried_) return closed_;
  close_tried_ = true;
  if (impl_->server) {
    closed_ = impl_->server->Stop(kCloseBound);
    if (!closed_) {
      // Its thread still fills through this device: both stay to the end of the process.
      static auto* const kept = new std::vector<std::shared_ptr<Impl>>;
      kept->push_back(impl_);
      return false;
    }
    impl_->server.reset();
    impl_->copy.Close();
    return true;
  }
  // Closing waits for a running callback to return. It runs on a thread of its own so that
  // the wait is bounded: a callback that never returns leaves the device, and what its render
  // function uses, to the end of the process, and the game goes on closing.
  struct Closing {
    std::mutex mu;
    std::condition_variable done_cv;
    bool done = false;
  };
  auto closing = std::make_shared<Closing>();
  std::shared_ptr<Impl> impl = impl_;
  auto close = [closing, impl] {
    SDL_CloseAudioDevice(impl->id);
    std::lock_guard<std::mutex> lock(closing->mu);
    closing->done = true;
    closing->done_cv.notify_all();
  };
  if constexpr (kHasThreads) {
    std::thread(close).detach();
  } else {
    close();  // the callback runs on this thread too, between its turns: nothing to wait for
  }
  {
    std::unique_lock<std::mutex> lock(closing->mu);
    closed_ = closing->done_cv.wait_for(lock, kCloseBound, [&] { return closing->done; });
  }
  if (!closed_) return false;
  // After the close nothing calls render again.
  impl->copy.Close();
  if (impl->own_subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  if (impl->own_audio_init) SDL_AudioQuit();
  return true;
}

int AudioDevice::rate() const { return impl_->options.rate; }
const std::string& AudioDevice::driver() const { return impl_->driver; }

}  // namespace v6

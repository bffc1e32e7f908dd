// The sound device: a stream of the game's own to a sound server where one answers
// (platform/sound_server.h, blocks of 5.8 ms), otherwise one SDL audio output (44.1 kHz
// stereo, a buffer of about 23 ms, or 12 ms through SDL's driver for a sound server), whose
// callback asks a render function for each block, optionally copying everything to a WAV
// file.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace v6 {

// The block of SDL's dummy driver when nothing copies its output: no one hears it.
constexpr int kUnheardBufferFrames = 4096;  // 93 ms at 44.1 kHz

// The block through SDL's driver for a sound server (PulseAudio, PipeWire: when SDL's
// drivers are asked for by name), which keeps about a block of its own ahead: a sound
// reaches the output some 15 ms after its call instead of 32.
constexpr int kServerBufferFrames = 512;  // 11.6 ms at 44.1 kHz

// The name driver() gives the game's own stream to a sound server (platform/sound_server.h).
inline constexpr const char* kServerOutputDriver = "sound server";

struct AudioDeviceOptions {
  int rate = 44100;
  int buffer_frames = 1024;  // 23 ms at 44.1 kHz
  std::string copy_to_wav;   // when not empty, every block is also written to this WAV file
};

class AudioDevice {
 public:
  // Fills `out` (interleaved stereo, zeroed before the call) by adding into it.
  using RenderFn = std::function<void(float* out, int frames)>;

  // Opens the game's own stream to a sound server when one answers and SDL_AUDIODRIVER
  // names no driver; otherwise SDL's default output, and when that fails SDL's dummy driver
  // (which still runs the callback in real time, so the WAV copy works). Null when none
  // opens: run silent.
  static std::unique_ptr<AudioDevice> Open(const AudioDeviceOptions& options, RenderFn render);
  // How long closing waits for a callback still running.
  static constexpr std::chrono::seconds kCloseBound{2};

  ~AudioDevice();  // as Close
  // Stops the callback, closes the device and completes the WAV copy; true once nothing calls
  // the render function again. False when a callback did not return within kCloseBound: the
  // device is then left open to the end of the process, and whatever the render function
  // uses must be left alive too.
  bool Close();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  int rate() const;
  const std::string& driver() const;

  struct Impl;

 private:
  explicit AudioDevice(std::unique_ptr<Impl> impl);
  std::shared_ptr<Impl> impl_;  // shared with the closing thread, which may outlive the device
  bool close_tried_ = false;
  bool closed_ = false;
};

}  // namespace v6

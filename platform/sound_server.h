// The game's own output to a sound server (PulseAudio, or PipeWire's service in its place):
// a stream whose buffer and requests are whole blocks of the game's choosing, so that its
// sound thread wakes once a block instead of the several times SDL's driver leaves it to.
// Only the Linux desktop has one (sound_server_linux.cpp opens libpulse when it is there);
// elsewhere there is none, and the sound goes through SDL.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace v6 {

// The block through the server: the sound thread is woken once for each. With the two
// queued and the server's own block at the output, a sound reaches the output some 17 ms
// after its call (20 at most).
constexpr int kServerOutputBlockFrames = 256;  // 5.8 ms at 44.1 kHz
// How many blocks the stream keeps queued in the server at its fullest.
constexpr int kServerOutputBufferBlocks = 2;

class ServerOutput {
 public:
  // Fills a whole block of interleaved stereo (`frames` frames), overwriting it.
  using FillFn = std::function<void(float* out, int frames)>;

  virtual ~ServerOutput() = default;
  // Stops asking for blocks and leaves the server. True once `fill` is not called again;
  // false when a fill did not return within `bound`: its thread is then left running to
  // the end of the process, with `fill` and whatever it uses.
  virtual bool Stop(std::chrono::milliseconds bound) = 0;
  // Whether the server still takes the sound. Once it went away the output goes on asking
  // for blocks in real time, heard by no one, until it is stopped.
  virtual bool Connected() const = 0;
};

// Connects to the user's sound server, within a bound; null when there is none (no library,
// no server, or one that did not answer in time), and the caller plays through SDL.
std::unique_ptr<ServerOutput> OpenServerOutput(int rate, ServerOutput::FillFn fill);

}  // namespace v6

// The wave mixer: waves opened from WAV files, played on numbered channels where each channel
// is a queue that plays its waves one after another while different channels sound together.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/wave_file.h"

namespace v6 {

class Mixer {
 public:
  static constexpr int kMaxChannels = 8;
  static constexpr int kQueueLength = 64;  // waves waiting on one channel, the playing one included

  // How a play joins its channel.
  enum class PlayMode {
    Queue = 0,  // behind whatever the channel still has to play
  };

  // `channel_mask`: bit i opens channel i (31 opens channels 0 to 4).
  Mixer(int rate, uint32_t channel_mask);
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  int rate() const { return rate_; }
  bool IsChannelOpen(int channel) const;

  // Opens a wave from a WAV file, converted once to the mixer's format. Returns its handle
  // (never 0), or 0 when the file is missing or unreadable.
  int OpenWaveFile(const std::string& path);
  int OpenWave(PcmWave wave);
  // Plays an open wave on an open channel; `loops` extra repetitions (0 = once). False when
  // the handle, the channel or the mode is unknown, or the channel's queue is full.
  bool PlayWave(int channel, int handle, PlayMode mode, int loops);
  // Frees a wave at once; where it is playing it stops there, where it is queued it is skipped.
  bool FreeWave(int handle);
  // Hands a wave back to the mixer: it is freed once it is neither playing nor queued.
  bool FreeWaveWhenDone(int handle);
  // Frees every wave (and so silences every channel).
  void FreeAllWaves();

  // Audio thread: adds `frames` interleaved stereo frames of every channel into `out`
  // (full scale is 1.0). Never frees, allocates or waits: while a call of the UI thread holds
  // the queues, this block adds nothing and the queues stay where they were.
  void Mix(float* out, int frames);

  // For checks: waves currently open and entries still queued on a channel.
  int open_waves() const;
  int queued(int channel) const;

 private:
  struct Wave {
    PcmWave pcm;
    int uses = 0;  // queue entries referring to it (guarded by mu_)
    bool free_when_done = false;
  };
  struct Entry {
    Wave* wave = nullptr;
    int handle = 0;
    int loops_left = 0;
  };
  struct Channel {
    bool open = false;
    std::array<Entry, kQueueLength> ring{};
    int head = 0;
    int count = 0;
    int position = 0;  // frames of the head entry already played
  };

  void PopHead(Channel& c);
  void RemoveHandle(int handle);
  // Takes the waves that were handed back and are no longer used out of the table; the
  // caller destroys them after unlocking.
  void CollectFinished(std::vector<std::unique_ptr<Wave>>* dead);

  const int rate_;
  mutable std::mutex mu_;
  std::array<Channel, kMaxChannels> channels_;
  std::unordered_map<int, std::unique_ptr<Wave>> waves_;
  int next_handle_ = 1;
};

}  // namespace v6

// The wave mixer's queues. The UI thread opens, plays and frees under the lock; the audio
// thread mixes under the same lock and only ever advances the queues, so a wave is destroyed
// by the UI thread and only after no queue refers to it any more. The audio thread only tries
// the lock: it never waits on the UI thread.
#include "platform/mixer.h"

#include <utility>

#include "platform/early_files.h"

namespace v6 {

Mixer::Mixer(int rate, uint32_t channel_mask) : rate_(rate) {
  for (int i = 0; i < kMaxChannels; ++i) channels_[i].open = (channel_mask >> i) & 1;
}

Mixer::~Mixer() = default;

bool Mixer::IsChannelOpen(int channel) const {
  return channel >= 0 && channel < kMaxChannels && channels_[channel].open;
}

int Mixer::OpenWaveFile(const std::string& path) {
  PcmWave pcm;
  // The start-up's waves may have been decoded already, while the window opened.
  if (const std::optional<bool> early = EarlyWave(path, rate_, &pcm, nullptr)) {
    if (!*early) return 0;
  } else if (!LoadWaveFile(path, rate_, &pcm, nullptr)) {
    return 0;
  }
  return OpenWave(std::move(pcm));
}

int Mixer::OpenWave(PcmWave pcm) {
  auto wave = std::make_unique<Wave>();
  wave->pcm = std::move(pcm);
  std::vector<std::unique_ptr<Wave>> dead;
  int handle;
  {
    std::lock_guard<std::mutex> lock(mu_);
    CollectFinished(&dead);
    handle = next_handle_++;
    if (next_handle_ <= 0) next_handle_ = 1;
    waves_[handle] = std::move(wave);
  }
  return handle;
}

bool Mixer::PlayWave(int channel, int handle, PlayMode mode, int loops) {
  if (mode != PlayMode::Queue || !IsChannelOpen(channel) || loops < 0) return false;
  std::vector<std::unique_ptr<Wave>> dead;
  std::lock_guard<std::mutex> lock(mu_);
  CollectFinished(&dead);
  auto it = waves_.find(handle);
  if (it == waves_.end()) return false;
  Channel& c = channels_[channel];
  if (c.count == kQueueLength) return false;
  Entry& e = c.ring[(c.head + c.count) % kQueueLength];
  e = Entry{it->second.get(), handle, loops};
  if (c.count == 0) c.position = 0;
  ++c.count;
  ++it->second->uses;
  return true;
}

bool Mixer::FreeWave(int handle) {
  std::unique_ptr<Wave> doomed;
  std::vector<std::unique_ptr<Wave>> dead;
  {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = waves_.find(handle);
    if (it == waves_.end()) return false;
    RemoveHandle(handle);
    doomed = std::move(it->second);
    waves_.erase(it);
    CollectFinished(&dead);
  }
  return true;
}

bool Mixer::FreeWaveWhenDone(int handle) {
  std::vector<std::unique_ptr<Wave>> dead;
  std::lock_guard<std::mutex> lock(mu_);
  auto it = waves_.find(handle);
  if (it == waves_.end()) return false;
  it->second->free_when_done = true;
  CollectFinished(&dead);
  return true;
}

void Mixer::FreeAllWaves() {
  std::unordered_map<int, std::unique_ptr<Wave>> doomed;
  {
    std::lock_guard<std::mutex> lock(mu_);
    for (Channel& c : channels_) {
      c.count = 0;
      c.head = 0;
      c.position = 0;
    }
    doomed.swap(waves_);
  }
}

void Mixer::PopHead(Channel& c) {
  --c.ring[c.head].wave->uses;
  c.ring[c.head] = Entry{};
  c.head = (c.head + 1) % kQueueLength;
  --c.count;
  c.position = 0;
}

void Mixer::RemoveHandle(int handle) {
  for (Channel& c : channels_) {
    if (c.count == 0) continue;
    // The head entry stops where it is; later entries are squeezed out keeping their order.
    const bool head_removed = c.ring[c.head].handle == handle;
    int kept = 0;
    std::array<Entry, kQueueLength> rest{};
    for (int i = 0; i < c.count; ++i) {
      Entry& e = c.ring[(c.head + i) % kQueueLength];
      if (e.handle == handle) {
        --e.wave->uses;
      } else {
        rest[kept++] = e;
      }
    }
    const int position = head_removed ? 0 : c.position;
    c.ring = rest;
    c.head = 0;
    c.count = kept;
    c.position = position;
  }
}

void Mixer::CollectFinished(std::vector<std::unique_ptr<Wave>>* dead) {
  for (auto it = waves_.begin(); it != waves_.end();) {
    if (it->second->free_when_done && it->second->uses == 0) {
      dead->push_back(std::move(it->second));
      it = waves_.erase(it);
    } else {
      ++it;
    }
  }
}

void Mixer::Mix(float* out, int frames) {
  constexpr float kScale = 1.0f / 32768.0f;
  // While the UI thread holds the queues (a few microseconds for a play), the effects sit out
  // this one block and go on from where they were in the next.
  std::unique_lock<std::mutex> lock(mu_, std::try_to_lock);
  if (!lock.owns_lock()) return;
  for (Channel& c : channels_) {
    int done = 0;
    while (done < frames && c.count > 0) {
      Entry& e = c.ring[c.head];
      const PcmWave& pcm = e.wave->pcm;
      const int left = pcm.frames() - c.position;
      const int n = left < frames - done ? left : frames - done;
      const int16_t* src = pcm.samples.data() + 2 * size_t(c.position);
      float* dst = out + 2 * size_t(done);
      for (int i = 0; i < 2 * n; ++i) dst[i] += src[i] * kScale;
      done += n;
      c.position += n;
      if (c.position >= pcm.frames()) {
        if (e.loops_left > 0) {
          --e.loops_left;
          c.position = 0;
          if (pcm.frames() == 0) PopHead(c);  // an empty wave cannot loop forever here
        } else {
          PopHead(c);
        }
      }
    }
  }
}

int Mixer::open_waves() const {
  std::lock_guard<std::mutex> lock(mu_);
  int n = 0;
  for (const auto& [h, w] : waves_) n += !(w->free_when_done && w->uses == 0);
  return n;
}

int Mixer::queued(int channel) const {
  std::lock_guard<std::mutex> lock(mu_);
  return IsChannelOpen(channel) ? channels_[channel].count : 0;
}

}  // namespace v6

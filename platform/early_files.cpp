// One decoding thread and the results it leaves, each behind the one lock. The thread claims
// each file before it decodes it; a load that comes first takes the file back and reads it
// itself, so that a thread slow to be scheduled never holds the start-up up. A load waits
// only for a file the thread is decoding at that moment.
#include "platform/early_files.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/threads.h"

namespace v6 {
namespace {

struct WaveResult {
  bool ok = false;
  std::string error;
  PcmWave pcm;
};

// A file asked for: waiting for the thread, being decoded, or decoded.
template <typename Result>
struct Entry {
  bool claimed = false;
  std::optional<Result> result;
};

struct Early {
  std::mutex mu;
  std::condition_variable done_one;
  std::thread thread;
  int wave_rate = 0;
  std::map<std::string, Entry<ImageResult>> pictures;
  std::map<std::string, Entry<WaveResult>> waves;
  // A start-up that ends early (no display) leaves the thread to the end of the program.
  ~Early() {
    if (thread.joinable()) thread.join();
  }
};

Early& State() {
  static Early early;
  return early;
}

// Decodes each file of `entries` named in `paths` that no load has taken back.
template <typename Result, typename DecodeFn>
void DecodeEach(Early& e, std::map<std::string, Entry<Result>>& entries,
                const std::vector<std::string>& paths, DecodeFn decode) {
  for (const std::string& path : paths) {
    {
      std::lock_guard<std::mutex> lock(e.mu);
      auto it = entries.find(path);
      if (it == entries.end() || it->second.claimed) continue;
      it->second.claimed = true;
    }
    Result r = decode(path);
    std::lock_guard<std::mutex> lock(e.mu);
    entries[path].result = std::move(r);
    e.done_one.notify_all();
  }
}

void Decode(std::vector<std::string> pictures, std::vector<std::string> waves, int rate) {
  Early& e = State();
  DecodeEach(e, e.pictures, pictures, [](const std::string& path) { return LoadImageFile(path); });
  DecodeEach(e, e.waves, waves, [rate](const std::string& path) {
    WaveResult r;
    r.ok = LoadWaveFile(path, rate, &r.pcm, &r.error);
    return r;
  });
}

// The entry for `path` once decoded; null when there is none or the thread had not begun it
// (then taken back: the caller reads the file itself, and so do later loads).
template <typename Result>
Entry<Result>* Finished(Early& e, std::unique_lock<std::mutex>& lock,
                        std::map<std::string, Entry<Result>>& entries, const std::string& path) {
  auto it = entries.find(path);
  if (it == entries.end()) return nullptr;
  if (!it->second.claimed) {
    entries.erase(it);
    return nullptr;
  }
  e.done_one.wait(lock, [&] { return it->second.result.has_value(); });
  return &it->second;
}

}  // namespace

void DecodeEarly(std::vector<std::string> pictures, std::vector<std::string> waves, int wave_rate) {
  ForgetEarlyFiles();
  // Without threads nothing is decoded ahead: each file is read when it is loaded.
  if constexpr (!kHasThreads) return;
  Early& e = State();
  {
    std::lock_guard<std::mutex> lock(e.mu);
    e.wave_rate = wave_rate;
    for (const std::string& p : pictures) e.pictures[p];
    for (const std::string& w : waves) e.waves[w];
  }
  e.thread = std::thread(Decode, std::move(pictures), std::move(waves), wave_rate);
}

std::optional<ImageResult> TakeEarlyPicture(const std::string& path) {
  Early& e = State();
  std::unique_lock<std::mutex> lock(e.mu);
  Entry<ImageResult>* entry = Finished(e, lock, e.pictures, path);
  if (!entry) return std::nullopt;
  std::optional<ImageResult> r = std::move(entry->result);
  e.pictures.erase(path);  // a second load reads the file again, as without this
  return r;
}

std::optional<bool> EarlyWave(const std::string& path, int rate, PcmWave* out, std::string* error) {
  Early& e = State();
  std::unique_lock<std::mutex> lock(e.mu);
  if (rate != e.wave_rate) return std::nullopt;
  Entry<WaveResult>* entry = Finished(e, lock, e.waves, path);
  if (!entry) return std::nullopt;
  const WaveResult& r = *entry->result;
  if (r.ok) {
    *out = r.pcm;
  } else if (error) {
    *error = r.error;
  }
  return r.ok;
}

void FinishEarlyFiles() {
  Early& e = State();
  if (e.thread.joinable()) e.thread.join();
}

void ForgetEarlyFiles() {
  Early& e = State();
  if (e.thread.joinable()) e.thread.join();
  std::lock_guard<std::mutex> lock(e.mu);
  e.pictures.clear();
  e.waves.clear();
}

}  // namespace v6

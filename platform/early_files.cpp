// One decoding thread and the results it leaves, each behind the one lock; a load waits on
// the condition until the thread has got past the file it asks for.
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

struct Early {
  std::mutex mu;
  std::condition_variable done_one;
  std::thread thread;
  int wave_rate = 0;
  // Every file asked for: nullopt until decoded.
  std::map<std::string, std::optional<ImageResult>> pictures;
  std::map<std::string, std::optional<WaveResult>> waves;
  // A start-up that ends early (no display) leaves the thread to the end of the program.
  ~Early() {
    if (thread.joinable()) thread.join();
  }
};

Early& State() {
  static Early early;
  return early;
}

void Decode(std::vector<std::string> pictures, std::vector<std::string> waves, int rate) {
  Early& e = State();
  for (const std::string& path : pictures) {
    ImageResult r = LoadImageFile(path);
    std::lock_guard<std::mutex> lock(e.mu);
    auto it = e.pictures.find(path);
    if (it != e.pictures.end()) it->second = std::move(r);
    e.done_one.notify_all();
  }
  for (const std::string& path : waves) {
    WaveResult r;
    r.ok = LoadWaveFile(path, rate, &r.pcm, &r.error);
    std::lock_guard<std::mutex> lock(e.mu);
    auto it = e.waves.find(path);
    if (it != e.waves.end()) it->second = std::move(r);
    e.done_one.notify_all();
  }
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
  auto it = e.pictures.find(path);
  if (it == e.pictures.end()) return std::nullopt;
  e.done_one.wait(lock, [&] { return it->second.has_value(); });
  std::optional<ImageResult> r = std::move(it->second);
  e.pictures.erase(it);  // a second load reads the file again, as without this
  return r;
}

std::optional<bool> EarlyWave(const std::string& path, int rate, PcmWave* out, std::string* error) {
  Early& e = State();
  std::unique_lock<std::mutex> lock(e.mu);
  auto it = e.waves.find(path);
  if (it == e.waves.end() || rate != e.wave_rate) return std::nullopt;
  e.done_one.wait(lock, [&] { return it->second.has_value(); });
  const WaveResult& r = *it->second;
  if (r.ok) {
    *out = r.pcm;
  } else if (error) {
    *error = r.error;
  }
  return r.ok;
}

void ForgetEarlyFiles() {
  Early& e = State();
  if (e.thread.joinable()) e.thread.join();
  std::lock_guard<std::mutex> lock(e.mu);
  e.pictures.clear();
  e.waves.clear();
}

}  // namespace v6

// The MIDI player where FluidSynth is not (Windows): each piece was rendered ahead when the
// game was built, by the game's own player, as the native game plays it when it repeats it,
// into an Ogg Opus file beside its MIDI file (dat/NAME.opus beside dat/NAME.mid) whose
// LOOPSTART and LOOPLENGTH comments say where its repeat begins and how long it is. A music
// thread decodes the piece asked for (opusfile, 48,000 frames a second) and converts it to
// the player's rate (SDL's resampler); the audio thread plays that buffer, repeating it, and
// takes each new buffer through one atomic slot, as the FluidSynth player does. No call of
// the game's thread waits on a decode.
#include <SDL.h>
#include <opusfile.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <new>
#include <thread>

#include "platform/midi_player.h"
#include "platform/os.h"
#include "platform/outside_file.h"

namespace v6 {
namespace {

// A rendered piece is a few megabytes; anything far larger is not one.
constexpr uint64_t kMaxRenderedBytes = uint64_t{32} << 20;
// The longest piece decoded, as the FluidSynth player's longest render and its tail.
constexpr int kLongestSeconds = 200;
constexpr int kOpusRate = 48000;
constexpr float kSampleScale = 32767.0f;

// The rendered recording that stands for a MIDI file: the same name ending in .opus.
std::string RenderedName(const std::string& midi_path) {
  const size_t dot = midi_path.find_last_of('.');
  const size_t slash = midi_path.find_last_of("/\\");
  const bool has_ext = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (has_ext ? midi_path.substr(0, dot) : midi_path) + ".opus";
}

// One decoded piece for the audio thread: its first `length` frames, then, when it repeats,
// from `loop_start` to `length` again and again.
struct Track {
  bool repeat = false;
  int64_t length = 0;
  int64_t loop_start = 0;
  int64_t position = 0;  // the audio thread's own
  std::unique_ptr<int16_t[]> samples;
};

// A whole number from the piece's comment NAME=VALUE; -1 when it has none.
int64_t TagNumber(const OpusTags* tags, const char* name) {
  const char* value = opus_tags_query(tags, name, 0);
  if (!value || !*value) return -1;
  char* end = nullptr;
  const long long n = std::strtoll(value, &end, 10);
  return *end == '\0' && n >= 0 ? n : -1;
}

// The whole piece as 16-bit stereo frames at `rate`; nullptr for a file that is damaged,
// empty, or not one the resampler takes.
std::unique_ptr<Track> Decode(const std::vector<uint8_t>& bytes, int rate) {
  int error = 0;
  OggOpusFile* of = op_open_memory(bytes.data(), bytes.size(), &error);
  if (!of) return nullptr;
  struct Closer {
    OggOpusFile* of;
    SDL_AudioStream* stream = nullptr;
    ~Closer() {
      op_free(of);
      if (stream) SDL_FreeAudioStream(stream);
    }
  } closer{of};
  const OpusTags* tags = op_tags(of, -1);
  const int64_t loop_start = tags ? TagNumber(tags, "LOOPSTART") : -1;
  const int64_t loop_length = tags ? TagNumber(tags, "LOOPLENGTH") : -1;
  closer.stream = SDL_NewAudioStream(AUDIO_F32SYS, 2, kOpusRate, AUDIO_F32SYS, 2, rate);
  if (!closer.stream) return nullptr;
  const int64_t most = int64_t(kLongestSeconds) * rate;
  std::vector<float> pcm(2 * 5760);
  std::vector<float> converted;
  std::vector<int16_t> samples;
  auto take = [&] {
    const int ready = SDL_AudioStreamAvailable(closer.stream);
    if (ready <= 0) return;
    converted.resize(size_t(ready) / sizeof(float));
    const int got = SDL_AudioStreamGet(closer.stream, converted.data(), ready);
    for (int i = 0; i < got / int(sizeof(float)) && int64_t(samples.size() / 2) < most; ++i) {
      samples.push_back(
          static_cast<int16_t>(std::clamp(converted[size_t(i)], -1.0f, 1.0f) * kSampleScale));
    }
  };
  for (;;) {
    const int n = op_read_float_stereo(of, pcm.data(), int(pcm.size()));
    if (n == OP_HOLE) continue;
    if (n < 0) return nullptr;
    if (n == 0) break;
    if (SDL_AudioStreamPut(closer.stream, pcm.data(), n * 2 * int(sizeof(float))) != 0) {
      return nullptr;
    }
    take();
    if (int64_t(samples.size() / 2) >= most) break;
  }
  SDL_AudioStreamFlush(closer.stream);
  take();
  auto t = std::make_unique<Track>();
  t->length = int64_t(samples.size() / 2);
  if (t->length == 0) return nullptr;
  // The comments count frames at the player's rate; a piece without them repeats whole.
  if (loop_start >= 0 && loop_length > 0 && loop_start + loop_length <= t->length) {
    t->length = loop_start + loop_length;
    t->loop_start = loop_start;
  }
  t->samples.reset(new (std::nothrow) int16_t[2 * size_t(t->length)]);
  if (!t->samples) return nullptr;
  std::copy(samples.begin(), samples.begin() + 2 * t->length, t->samples.get());
  return t;
}

}  // namespace

bool PlayerNeedsSoundFont() { return false; }
std::string FindGeneralMidiSoundFont() { return ""; }

struct MidiPlayer::Core {
  explicit Core(int r) : rate(r) {}
  ~Core() {
    delete next.exchange(nullptr);
    delete retired.exchange(nullptr);
    delete current;
  }

  const int rate;
  std::mutex m;
  std::condition_variable wake, done;
  // The requests, under m.
  std::string loaded;  // the rendered file of the piece loaded, "" for none
  bool play = false, repeat = false, quit = false, started = false;
  uint64_t asked = 0, served = 0;  // requests made and served by the music thread
  // The audio thread's side.
  std::atomic<Track*> next{nullptr};     // published by the music thread
  std::atomic<Track*> retired{nullptr};  // given back by the audio thread
  Track* current = nullptr;              // the audio thread's own
  std::atomic<bool> sounding{false};

  void Work() {
    std::unique_lock<std::mutex> lock(m);
    while (!quit) {
      wake.wait_for(lock, std::chrono::milliseconds(50),
                    [&] { return quit || asked != served || retired.load() != nullptr; });
      delete retired.exchange(nullptr);
      if (quit || asked == served) continue;
      const uint64_t serving = asked;
      const std::string path = play ? loaded : "";
      const bool loop = repeat;
      lock.unlock();
      std::unique_ptr<Track> t;
      std::vector<uint8_t> bytes;
      if (!path.empty() && ReadOutsideFile(path, kMaxRenderedBytes, bytes, nullptr)) {
        t = Decode(bytes, rate);
      }
      if (!t) t = std::make_unique<Track>();  // silence
      t->repeat = loop;
      sounding = t->length > 0;
      delete next.exchange(t.release());
      lock.lock();
      served = serving;
      done.notify_all();
    }
  }

  void Ask() {
    ++asked;
    wake.notify_all();
  }

  void Render(float* out, int frames) {
    if (Track* n = next.load(std::memory_order_acquire); n && !retired.load()) {
      next.store(nullptr);
      retired.store(current);
      current = n;
    }
    Track* t = current;
    if (!t || t->length == 0) return;
    for (int i = 0; i < frames; ++i) {
      if (t->position >= t->length) {
        if (!t->repeat) {
          sounding = false;
          return;
        }
        t->position = t->loop_start;
      }
      const int16_t* s = t->samples.get() + 2 * t->position++;
      out[2 * i] += s[0] / kSampleScale;
      out[2 * i + 1] += s[1] / kSampleScale;
    }
  }
};

MidiPlayer::MidiPlayer(int rate) : core_(std::make_shared<Core>(rate)) {}
MidiPlayer::~MidiPlayer() { SmfFree(); }

void MidiPlayer::SetRenderHookForTest(std::function<void()>) {}

void MidiPlayer::LoadSoundFontAsync(const std::string&) {
  std::lock_guard<std::mutex> lock(core_->m);
  if (core_->started || core_->quit) return;
  core_->started = true;
  worker_ = std::thread([core = core_] { core->Work(); });
}

bool MidiPlayer::WaitUntilReady() { return ready(); }
bool MidiPlayer::ready() const { return core_->started; }

bool MidiPlayer::WaitUntilRendered() {
  std::unique_lock<std::mutex> lock(core_->m);
  if (!core_->started) return false;
  core_->done.wait(lock, [&] { return core_->served == core_->asked || core_->quit; });
  return core_->play && !core_->loaded.empty();
}

int MidiPlayer::SmfSetDevice(int, int) { return 0; }

int MidiPlayer::SmfLoadFile(const std::string& path, int) {
  std::lock_guard<std::mutex> lock(core_->m);
  if (core_->quit) return -1;
  core_->play = false;
  core_->Ask();
  // The piece's recording is what plays; it is read and checked when the piece starts.
  std::error_code ec;
  const std::string rendered = RenderedName(path);
  if (!std::filesystem::is_regular_file(FsPath(rendered), ec)) {
    core_->loaded.clear();
    return -1;
  }
  core_->loaded = rendered;
  return 0;
}

int MidiPlayer::SmfPlay(int option, int, int) {
  std::lock_guard<std::mutex> lock(core_->m);
  if (core_->quit || core_->loaded.empty()) return -1;
  core_->play = true;
  core_->repeat = option == kRepeat;
  core_->Ask();
  return 0;
}

int MidiPlayer::SmfStop() {
  std::lock_guard<std::mutex> lock(core_->m);
  if (core_->quit) return -1;
  core_->play = false;
  core_->Ask();
  return 0;
}

int MidiPlayer::SmfFree() {
  {
    std::lock_guard<std::mutex> lock(core_->m);
    core_->quit = true;
    core_->wake.notify_all();
    core_->done.notify_all();
  }
  if (worker_.joinable()) worker_.join();
  return 0;
}

void MidiPlayer::Render(float* out, int frames) { core_->Render(out, frames); }

bool MidiPlayer::playing() const { return core_->sounding; }

}  // namespace v6

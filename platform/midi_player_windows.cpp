// The MIDI player where FluidSynth is not (Windows): each piece was rendered ahead when the
// game was built, by the game's own player, into a Vorbis file beside its MIDI file
// (dat/NAME.ogg beside dat/NAME.mid). A music thread decodes the piece asked for into a
// buffer; the audio thread plays that buffer, repeating it, and takes each new buffer
// through one atomic slot, as the FluidSynth player does. No call of the game's thread
// waits on a decode.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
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
// The longest piece decoded, as the FluidSynth player's longest render.
constexpr int kLongestSeconds = 240;
constexpr float kSampleScale = 32767.0f;

// The rendered recording that stands for a MIDI file: the same name ending in .ogg.
std::string RenderedName(const std::string& midi_path) {
  const size_t dot = midi_path.find_last_of('.');
  const size_t slash = midi_path.find_last_of("/\\");
  const bool has_ext = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (has_ext ? midi_path.substr(0, dot) : midi_path) + ".ogg";
}

// One decoded piece for the audio thread, played once or repeated from its start.
struct Track {
  bool repeat = false;
  int64_t length = 0;
  int64_t position = 0;  // the audio thread's own
  std::unique_ptr<int16_t[]> samples;
};

// Reading an Ogg Vorbis file held in memory.
struct MemoryFile {
  const std::vector<uint8_t>* bytes;
  size_t at = 0;
};
size_t ReadMemory(void* out, size_t size, size_t count, void* source) {
  auto* f = static_cast<MemoryFile*>(source);
  const size_t n = std::min(size * count, f->bytes->size() - f->at);
  std::memcpy(out, f->bytes->data() + f->at, n);
  f->at += n;
  return size ? n / size : 0;
}
int SeekMemory(void* source, ogg_int64_t offset, int whence) {
  auto* f = static_cast<MemoryFile*>(source);
  const ogg_int64_t base = whence == SEEK_SET ? 0
                           : whence == SEEK_CUR ? static_cast<ogg_int64_t>(f->at)
                                                : static_cast<ogg_int64_t>(f->bytes->size());
  const ogg_int64_t to = base + offset;
  if (to < 0 || to > static_cast<ogg_int64_t>(f->bytes->size())) return -1;
  f->at = static_cast<size_t>(to);
  return 0;
}
long TellMemory(void* source) { return static_cast<long>(static_cast<MemoryFile*>(source)->at); }

// The whole piece as 16-bit stereo frames at `rate`; nullptr for a file that is missing,
// damaged, of another rate or channel count, or empty.
std::unique_ptr<Track> Decode(const std::vector<uint8_t>& bytes, int rate) {
  MemoryFile source{&bytes};
  OggVorbis_File vf;
  const ov_callbacks calls{ReadMemory, SeekMemory, nullptr, TellMemory};
  if (ov_open_callbacks(&source, &vf, nullptr, 0, calls) != 0) return nullptr;
  struct Closer {
    OggVorbis_File* vf;
    ~Closer() { ov_clear(vf); }
  } closer{&vf};
  const vorbis_info* info = ov_info(&vf, -1);
  if (!info || info->rate != rate || info->channels < 1 || info->channels > 2) return nullptr;
  const int channels = info->channels;
  const int64_t most = int64_t(kLongestSeconds) * rate;
  const ogg_int64_t total = ov_pcm_total(&vf, -1);
  int64_t capacity = total > 0 ? std::min<int64_t>(total, most) : int64_t(rate) * 60;
  auto t = std::make_unique<Track>();
  std::vector<int16_t> samples;
  samples.reserve(2 * size_t(capacity));
  int section = 0;
  for (;;) {
    float** pcm = nullptr;
    const long n = ov_read_float(&vf, &pcm, 4096, &section);
    if (n == OV_HOLE) continue;
    if (n < 0) return nullptr;
    if (n == 0) break;
    for (long i = 0; i < n && int64_t(samples.size() / 2) < most; ++i) {
      for (int c = 0; c < 2; ++c) {
        const float v = std::clamp(pcm[channels == 2 ? c : 0][i], -1.0f, 1.0f);
        samples.push_back(static_cast<int16_t>(v * kSampleScale));
      }
    }
    if (int64_t(samples.size() / 2) >= most) break;
  }
  t->length = int64_t(samples.size() / 2);
  if (t->length == 0) return nullptr;
  t->samples.reset(new (std::nothrow) int16_t[samples.size()]);
  if (!t->samples) return nullptr;
  std::copy(samples.begin(), samples.end(), t->samples.get());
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
        t->position = 0;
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

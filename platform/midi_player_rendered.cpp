// The MIDI player of a build without the synthesizer: the game's five calls as on every
// build, each piece checked as the synthesizer's player checks it, and its samples, rendered
// ahead at build time, asked of the port (rendered_music.h) and played by the audio thread
// from their start, then again and again from where the repeat starts. A piece asked for
// holds in silence until its samples arrive.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/midi_player.h"
#include "platform/rendered_music.h"
#include "platform/smf_file.h"
#include "platform/wave_file.h"

namespace v6 {

namespace {

constexpr float kToFloat = 1.0f / 32768.0f;

// One piece's samples as the audio thread plays them.
struct Track {
  uint64_t serial = 0;
  bool repeat = false;
  int64_t length = 0;
  int64_t loop_start = 0;
  int16_t* samples = nullptr;  // malloc'd, left and right
  ~Track() { std::free(samples); }
};

}  // namespace

struct MidiPlayer::Core {
  explicit Core(int r) : rate(r) {}
  ~Core() {
    delete pending.exchange(nullptr);
    delete current;
    delete left.exchange(nullptr);  // a track the audio thread left that no delivery took up
    for (Track* t : retired) delete t;
  }

  const int rate;
  std::mutex mu;  // the game thread's own state below
  bool loaded_ok = false;
  std::string loaded_name;
  bool device_selected = false;
  bool font_tried = false;
  bool freed = false;
  uint64_t serial = 0;  // counts the requests
  uint64_t wanted = 0;  // the serial of the piece asked to play, 0 for silence
  bool wanted_repeat = false;
  uint64_t finished = 0;        // a piece played once that has reached its end
  std::vector<Track*> retired;  // tracks the audio thread has left, freed on the game's thread

  // Between the game's thread and the audio thread.
  std::atomic<Track*> pending{nullptr};
  std::atomic<uint64_t> stop_serial{0};  // silence asked for from this request on
  std::atomic<uint64_t> done_serial{0};

  // The audio thread's own.
  Track* current = nullptr;
  int64_t position = 0;
  std::atomic<Track*> left{nullptr};  // the track it has just left, for the game's thread
};

namespace {
// The one player whose requests the port answers (a game has one).
std::atomic<MidiPlayer::Core*> g_player{nullptr};
}  // namespace

void DeliverRenderedPiece(uint64_t serial, int16_t* samples, int64_t frames, int64_t loop_start) {
  MidiPlayer::Core* c = g_player.load();
  std::unique_ptr<Track> t(new Track);
  t->samples = samples;
  if (!c || frames <= 0) return;
  std::lock_guard<std::mutex> lock(c->mu);
  if (c->freed || serial != c->wanted) return;  // a later request came first
  t->serial = serial;
  t->repeat = c->wanted_repeat;
  t->length = frames;
  t->loop_start = std::clamp<int64_t>(loop_start, 0, frames - 1);
  delete c->pending.exchange(t.release(), std::memory_order_acq_rel);
  for (Track* old : c->retired) delete old;
  c->retired.clear();
  if (Track* l = c->left.exchange(nullptr)) c->retired.push_back(l);
}

// The pieces rendered ahead stand in for the soundfont: their list is what the player loads.
std::string FindGeneralMidiSoundFont() { return RenderedPiecesList(); }

MidiPlayer::MidiPlayer(int rate) : core_(std::make_shared<Core>(rate)) {
  g_player.store(core_.get());
}

MidiPlayer::~MidiPlayer() {
  SmfFree();
  MidiPlayer::Core* self = core_.get();
  g_player.compare_exchange_strong(self, nullptr);
}

// The stand-in keeps the signature of the synthesizer's player, which moves the hook in.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
void MidiPlayer::SetRenderHookForTest(std::function<void()>) {}
void MidiPlayer::UseWholeSoundFontForTest() {}

// There is no soundfont to load: the pieces come rendered, and without their list (an
// empty path) the music stays silent.
void MidiPlayer::LoadSoundFontAsync(const std::string& path) {
  std::lock_guard<std::mutex> lock(core_->mu);
  core_->font_tried = !path.empty();
}
bool MidiPlayer::WaitUntilReady() { return ready(); }
bool MidiPlayer::ready() const {
  std::lock_guard<std::mutex> lock(core_->mu);
  return core_->font_tried && !core_->freed;
}
bool MidiPlayer::WaitUntilRendered() {
  std::lock_guard<std::mutex> lock(core_->mu);
  return core_->wanted != 0;
}

int MidiPlayer::SmfSetDevice(int device, int) {
  std::lock_guard<std::mutex> lock(core_->mu);
  if (core_->freed || (device != kDefaultDevice && device != 0)) return 1;
  core_->device_selected = true;
  return 0;
}

int MidiPlayer::SmfLoadFile(const std::string& path, int) {
  std::vector<uint8_t> bytes;
  // The same check as the synthesizer's player: a file it would refuse plays nothing here.
  const bool ok = ReadSoundFile(path, &bytes) && MeasureSmf(bytes) > 0;
  Core& c = *core_;
  std::lock_guard<std::mutex> lock(c.mu);
  if (c.freed) return 1;
  c.wanted = 0;  // the piece that played stops
  c.stop_serial.store(++c.serial);
  c.loaded_ok = ok;
  c.loaded_name = ok ? std::filesystem::path(path).stem().string() : "";
  return ok ? 0 : 1;
}

int MidiPlayer::SmfPlay(int option, int, int) {
  Core& c = *core_;
  uint64_t s = 0;
  std::string name;
  {
    std::lock_guard<std::mutex> lock(c.mu);
    if (c.freed || !c.loaded_ok || !c.device_selected) return 1;
    s = ++c.serial;
    c.wanted = s;
    c.wanted_repeat = option == kRepeat;
    c.stop_serial.store(s);
    name = c.loaded_name;
  }
  RequestRenderedPiece(name, s);
  return 0;
}

int MidiPlayer::SmfStop() {
  Core& c = *core_;
  std::lock_guard<std::mutex> lock(c.mu);
  if (c.freed) return 1;
  c.wanted = 0;
  c.stop_serial.store(++c.serial);
  return 0;
}

int MidiPlayer::SmfFree() {
  Core& c = *core_;
  std::lock_guard<std::mutex> lock(c.mu);
  if (c.freed) return 0;
  c.freed = true;
  c.wanted = 0;
  c.stop_serial.store(++c.serial);
  return 0;
}

void MidiPlayer::Render(float* out, int frames) {
  Core& c = *core_;
  if (Track* next = c.pending.exchange(nullptr, std::memory_order_acq_rel)) {
    if (c.current) delete c.left.exchange(c.current);
    c.current = next;
    c.position = 0;
  }
  Track* t = c.current;
  // A stop or a newer request silences the track at once, as a new load does.
  if (!t || t->serial < c.stop_serial.load(std::memory_order_acquire)) return;
  while (frames > 0) {
    if (c.position >= t->length) {
      if (!t->repeat) {
        c.done_serial.store(t->serial, std::memory_order_release);
        return;
      }
      c.position = t->loop_start;
    }
    const int n = int(std::min<int64_t>(frames, t->length - c.position));
    const int16_t* src = t->samples + 2 * c.position;
    for (int i = 0; i < 2 * n; ++i) out[i] += src[i] * kToFloat;
    out += 2 * n;
    frames -= n;
    c.position += n;
  }
}

bool MidiPlayer::playing() const {
  std::lock_guard<std::mutex> lock(core_->mu);
  return core_->wanted != 0 && core_->done_serial.load(std::memory_order_acquire) != core_->wanted;
}

}  // namespace v6

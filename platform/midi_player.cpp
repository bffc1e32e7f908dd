// The MIDI player on FluidSynth, whose library the music thread opens when the first piece is
// asked for. Pieces are checked and put in playing order on the caller's thread; the music
// thread loads the soundfont (samples on demand), plays each piece's events into the
// synthesizer and renders the piece ahead, once, into a buffer; the audio thread plays that
// buffer, repeating it, and takes each new buffer through one atomic slot. The only lock is
// the one guarding the calls' requests: the music thread never holds it while it renders and
// the audio thread never takes it.
#include "platform/midi_player.h"

#include <dlfcn.h>
#include <fluidsynth.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <new>
#include <set>

#include "platform/byte_order.h"
#include "platform/first_frame_hold.h"
#include "platform/wave_file.h"

namespace v6 {

namespace {

// Frames rendered between two looks at the requests.
constexpr int kChunkFrames = 4096;
// A repeated piece is rendered this far into its second time round, so that the notes and
// echoes still sounding at its end ring on into its start, as in an endless play...
constexpr int kTailSeconds = 4;
// ...and its repeat joins the first time round by a cross-fade this long.
constexpr int kJoinFrames = 1024;
// Pieces shorter than this repeat by a plain jump back to their start.
constexpr int kShortestTailedSeconds = 1;
// The longest stretch of a piece that is rendered (the game's pieces last about a minute):
// a longer one, from a damaged or foreign file, plays this much of itself as if it ended
// there, instead of taking memory without bound.
constexpr int kLongestSeconds = 180;
// Samples are kept as 16-bit integers with headroom for music twice as loud as full scale.
constexpr float kSampleScale = 16384.0f;
// MIDI channels of the synthesizer: the piece's sixteen, then channels that only hold the
// piece's instruments selected (so their samples stay loaded while it renders).
constexpr int kPieceChannels = 16;
constexpr int kSynthChannels = 32;
constexpr int kDrumChannel = 9;
constexpr int kDrumBank = 128;
// How long SmfFree waits for the music thread to end.
constexpr auto kFreeBound = std::chrono::seconds(1);

void QuietLog(int, const char*, void*) {}

// The synthesizer's library is opened by the music thread when the first piece is asked for,
// not by the loader before the game starts: it brings some sixty libraries of its own, which
// a title that has not yet played a note, or a game without music, has no need of. Without
// the library the music stays silent.
constexpr const char* kSynthLibrary = "libfluidsynth.so.3";

// The library's calls the player makes.
// clang-format off
#define V6_FLUID_CALLS(X) \
  X(new_fluid_settings) \
  X(delete_fluid_settings) \
  X(fluid_settings_setint) \
  X(fluid_settings_setnum) \
  X(new_fluid_synth) \
  X(delete_fluid_synth) \
  X(new_fluid_defsfloader) \
  X(delete_fluid_sfloader) \
  X(fluid_sfloader_set_callbacks) \
  X(fluid_synth_add_sfloader) \
  X(fluid_synth_sfload) \
  X(fluid_set_log_function) \
  X(fluid_synth_noteon) \
  X(fluid_synth_noteoff) \
  X(fluid_synth_key_pressure) \
  X(fluid_synth_cc) \
  X(fluid_synth_program_change) \
  X(fluid_synth_channel_pressure) \
  X(fluid_synth_pitch_bend) \
  X(fluid_synth_sysex) \
  X(fluid_synth_program_select) \
  X(fluid_synth_write_float)
// clang-format on

struct FluidCalls {
// (The argument is the member's own name, which takes no parentheses.)
// NOLINTNEXTLINE(bugprone-macro-parentheses)
#define V6_FLUID_MEMBER(name) decltype(&::name) name = nullptr;
  V6_FLUID_CALLS(V6_FLUID_MEMBER)
#undef V6_FLUID_MEMBER
};

// Opens the library and finds its calls; null, with the reason in `why`, when it is missing
// or lacks one of them. An opened library stays open to the end of the process.
std::unique_ptr<const FluidCalls> OpenFluidCalls(const std::string& file, std::string* why) {
  void* lib = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* error = dlerror();
    *why = error ? error : file + " cannot be opened";
    return nullptr;
  }
  auto calls = std::make_unique<FluidCalls>();
  bool all = true;
#define V6_FLUID_FIND(name)                                             \
  calls->name = reinterpret_cast<decltype(&::name)>(dlsym(lib, #name)); \
  if (!calls->name) {                                                   \
    *why = file + " has no " #name;                                     \
    all = false;                                                        \
  }
  V6_FLUID_CALLS(V6_FLUID_FIND)
#undef V6_FLUID_FIND
  if (!all) {
    dlclose(lib);
    return nullptr;
  }
  return calls;
}

// The system's library, opened once for every player of the process and kept to its end.
const FluidCalls* SystemFluidCalls(std::string* why) {
  struct Opened {
    std::unique_ptr<const FluidCalls> calls;
    std::string failure;
  };
  static const Opened* const opened = [] {
    auto* o = new Opened;
    o->calls = OpenFluidCalls(kSynthLibrary, &o->failure);
    return o;
  }();
  if (!opened->calls) *why = opened->failure;
  return opened->calls.get();
}

}  // namespace

std::string FindGeneralMidiSoundFont() {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (const char* p :
       {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2"}) {
    if (fs::is_regular_file(p, ec)) return p;
  }
  for (const char* dir : {"/usr/share/sounds/sf2", "/usr/share/soundfonts"}) {
    std::vector<std::string> found;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      if (it->path().extension() == ".sf2" && fs::is_regular_file(it->path(), ec)) {
        found.push_back(it->path().string());
      }
    }
    if (!found.empty()) return *std::min_element(found.begin(), found.end());
  }
  return "";
}

// One event on the piece's clock of output frames. System-exclusive data lies in `sysex`
// (without its leading F0 and closing F7).
struct MidiEventAt {
  int64_t frame;
  uint8_t status, a, b;
  uint32_t data = 0, size = 0;
};

struct MidiPiece {
  std::vector<MidiEventAt> events;  // in playing order
  std::vector<uint8_t> sysex;
  int64_t frames = 0;                        // one time through, to the latest track's end
  std::vector<std::pair<int, int>> presets;  // (bank, program) of every note played
  std::set<int> default_channels;  // channels that play notes before choosing an instrument
  PlayedNotes notes;               // every (key, velocity) a note is played with
};

std::shared_ptr<const MidiPiece> ReadPiece(std::span<const uint8_t> bytes, int rate) {
  SmfFile file;
  const int64_t length = ReadSmfFile(bytes, &file);
  const int division = file.division;
  if (length < 0 || rate <= 0) return nullptr;
  // Every track's events on one list; at the same tick, the earlier track goes first.
  std::vector<SmfEvent> all;
  for (const SmfTrack& t : file.tracks) all.insert(all.end(), t.events.begin(), t.events.end());
  std::stable_sort(all.begin(), all.end(),
                   [](const SmfEvent& x, const SmfEvent& y) { return x.tick < y.tick; });
  // Ticks to frames through the tempo changes, which take effect from their tick on.
  double seconds = 0, seconds_per_tick = 0.5 / division;  // 120 beats a minute until told
  int64_t last_tick = 0;
  auto frame_at = [&](int64_t tick) {
    seconds += double(tick - last_tick) * seconds_per_tick;
    last_tick = tick;
    return int64_t(std::llround(seconds * rate));
  };
  auto piece = std::make_shared<MidiPiece>();
  // What each channel plays: a fresh synthesizer's first instrument (the first drum kit on
  // the drum channel) until a program change chooses another from the bank selected then.
  int bank[kPieceChannels] = {};
  std::pair<int, int> chosen[kPieceChannels];
  bool changed[kPieceChannels] = {};
  for (int ch = 0; ch < kPieceChannels; ++ch) chosen[ch] = {ch == kDrumChannel ? kDrumBank : 0, 0};
  std::set<std::pair<int, int>> presets;
  for (const SmfEvent& e : all) {
    const int64_t frame = frame_at(e.tick);
    if (e.status == 0xFF) {
      if (e.a == 0x51) {
        const uint32_t us = Be24(e.data);
        seconds_per_tick = us * 1e-6 / division;
      }
      continue;
    }
    MidiEventAt m{frame, e.status, e.a, e.b};
    if (e.status == 0xF0) {
      uint32_t size = e.size;
      if (size > 0 && e.data[size - 1] == 0xF7) --size;
      m.data = uint32_t(piece->sysex.size());
      m.size = size;
      piece->sysex.insert(piece->sysex.end(), e.data, e.data + size);
    } else {
      const int ch = e.status & 0x0F;
      switch (e.status & 0xF0) {
        case 0xB0:
          if (e.a == 0) bank[ch] = e.b;  // bank select
          break;
        case 0xC0:
          chosen[ch] = {ch == kDrumChannel ? kDrumBank : bank[ch], e.a};
          changed[ch] = true;
          break;
        case 0x90:
          if (e.b > 0) {
            presets.insert(chosen[ch]);
            piece->notes.Add(e.a, e.b);
            if (!changed[ch]) piece->default_channels.insert(ch);
          }
          break;
      }
    }
    piece->events.push_back(m);
  }
  piece->frames = frame_at(length);
  piece->presets.assign(presets.begin(), presets.end());
  return piece;
}

int64_t PieceFrames(const MidiPiece& piece) { return piece.frames; }
std::vector<std::pair<int, int>> PiecePresets(const MidiPiece& piece) { return piece.presets; }
const PlayedNotes& PieceNotes(const MidiPiece& piece) { return piece.notes; }

namespace {

// One piece rendered for the audio thread: `length` frames, of which the music thread has
// filled the first `rendered`. A repeated piece plays its frames once, then goes on from
// `length - loop` again and again; over its last kJoinFrames (from `join`) it fades into the
// frames one loop earlier, which are what follows.
struct Track {
  uint64_t serial = 0;
  bool repeat = false;
  int64_t length = 0;
  int64_t loop = 0;
  int64_t join = 0;
  std::unique_ptr<int16_t[]> samples;  // left and right, untouched until rendered
  std::atomic<int64_t> rendered{0};
};

}  // namespace

PieceShape ShapeOfPiece(const MidiPiece& piece, bool repeat, int rate) {
  PieceShape shape;
  if (piece.frames <= 0) return shape;
  const int64_t one = std::min(piece.frames, int64_t(kLongestSeconds) * rate);
  const bool tailed = one >= int64_t(kShortestTailedSeconds) * rate;
  const int64_t tail = tailed ? int64_t(kTailSeconds) * rate : 0;
  if (repeat) {
    shape.loop = one;
    shape.length = one + tail + (tailed ? kJoinFrames : 0);
  } else {
    shape.length = one + int64_t(kTailSeconds) * rate;  // played once, its last notes die away
  }
  return shape;
}

namespace {

std::unique_ptr<Track> MakeTrack(const MidiPiece* piece, bool repeat, uint64_t serial, int rate) {
  auto t = std::make_unique<Track>();
  t->serial = serial;
  t->repeat = repeat;
  if (!piece || piece->frames <= 0) return t;  // silence: a stop, or a piece of no length
  const PieceShape shape = ShapeOfPiece(*piece, repeat, rate);
  t->length = shape.length;
  t->loop = shape.loop;
  // A repeat joins the first time round over the last kJoinFrames, when there is a tail.
  t->join = repeat && shape.length > shape.loop + int64_t(kTailSeconds) * rate
                ? shape.length - kJoinFrames
                : shape.length;
  // Left unset, the pages are only taken as they are rendered. Without the memory, silence.
  t->samples.reset(new (std::nothrow) int16_t[2 * size_t(t->length)]);
  if (!t->samples) t->length = 0;
  return t;
}

// The synthesizer reads a cut font through these file calls; its name stands for the cut font
// registered under it while the synthesizer that reads it lives.
std::mutex cut_fonts_mu;
std::map<std::string, std::shared_ptr<const CutSoundFont>> cut_fonts;

void* CutOpen(const char* name) {
  std::lock_guard<std::mutex> lock(cut_fonts_mu);
  const auto it = cut_fonts.find(name);
  if (it == cut_fonts.end()) return nullptr;
  return new (std::nothrow) CutSoundFontReader(it->second);
}
int CutRead(void* buf, fluid_long_long_t count, void* handle) {
  return static_cast<CutSoundFontReader*>(handle)->Read(buf, count) ? FLUID_OK : FLUID_FAILED;
}
int CutSeek(void* handle, fluid_long_long_t offset, int origin) {
  return static_cast<CutSoundFontReader*>(handle)->Seek(offset, origin) ? FLUID_OK : FLUID_FAILED;
}
fluid_long_long_t CutTell(void* handle) { return static_cast<CutSoundFontReader*>(handle)->Tell(); }
int CutClose(void* handle) {
  delete static_cast<CutSoundFontReader*>(handle);
  return FLUID_OK;
}

void QuietAllLogs(const FluidCalls* fl) {
  for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) {
    fl->fluid_set_log_function(level, QuietLog, nullptr);
  }
}

}  // namespace

struct MidiPlayer::Core {
  explicit Core(int r) : rate(r) {}
  ~Core() {
    for (Track* t : published) delete t;
  }

  const int rate;

  // The calls' requests and what the music thread reports, under `mu`.
  std::mutex mu;
  std::condition_variable wake;     // the music thread waits on it for requests
  std::condition_variable changed;  // the callers wait on it for the music thread
  bool device_selected = false;
  bool started = false;  // the music thread was started
  bool loading = false;  // it is loading the soundfont
  bool has_synth = false;
  bool quit = false;
  bool worker_done = false;
  std::shared_ptr<const MidiPiece> loaded;  // the piece SmfLoadFile read last
  std::shared_ptr<const MidiPiece> want;    // the piece to play; null: silence
  bool want_repeat = false;
  uint64_t serial = 0;           // counts the requests
  uint64_t rendered_serial = 0;  // the last request the music thread has rendered wholly
  std::function<void()> hook;
  bool ready_wanted = false;  // someone waits for the soundfont before asking for music
  std::string library_file;   // for tests: the synthesizer's library; "" for the system's

  // Between the music thread and the audio thread. The music thread puts each new track into
  // `pending` (freeing one the audio thread never took); the audio thread takes it from there
  // and says which track it plays in `playing_serial`. It never goes back to an older track,
  // so the music thread frees those.
  std::atomic<Track*> pending{nullptr};
  std::atomic<uint64_t> playing_serial{0};
  std::atomic<bool> freed{false};
  std::atomic<uint64_t> finished_serial{0};  // a piece played once that has reached its end

  // The audio thread's own.
  Track* current = nullptr;
  int64_t position = 0;

  // The music thread's own.
  std::string font_path;
  const FluidCalls* fl = nullptr;  // the synthesizer's calls, once its library is open
  std::unique_ptr<const FluidCalls> own_calls;
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  int sfont = -1;
  std::vector<float> scratch = std::vector<float>(2 * kChunkFrames);
  std::vector<Track*> published;  // every track handed to the audio thread and not yet freed
  std::string cut_name;           // the cut font the synthesizer reads, "" for the whole font
  uint64_t cuts = 0;
  bool whole_font = false;  // for checks: every piece on the whole font

  void Render(float* out, int frames);
  void Work();
  // A synthesizer with the soundfont, as new; false when the font cannot be read. With a
  // piece, the font cut down to it when it can be (unless the whole font is asked for).
  bool MakeSynth(const MidiPiece* piece = nullptr);
  void DeleteSynth();
  // Renders the track from the piece; false when a newer request or the end came first.
  bool RenderTrack(Track& t, const MidiPiece& piece);
  void Dispatch(const MidiPiece& piece, const MidiEventAt& e);
  void Publish(Track* t);
  void CollectRetired();
  bool Superseded(uint64_t s) {
    std::lock_guard<std::mutex> lock(mu);
    return quit || serial != s;
  }
};

bool MidiPlayer::Core::MakeSynth(const MidiPiece* piece) {
  settings = fl->new_fluid_settings();
  if (!settings) return false;
  fl->fluid_settings_setnum(settings, "synth.sample-rate", rate);
  fl->fluid_settings_setint(settings, "synth.lock-memory", 0);
  // Samples are read from the soundfont only when an instrument is chosen: only the
  // instruments of the piece being rendered are in memory, instead of the whole font.
  fl->fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
  fl->fluid_settings_setint(settings, "synth.midi-channels", kSynthChannels);
  synth = fl->new_fluid_synth(settings);
  // A piece reads the font cut down to its instruments and notes: the synthesizer then holds
  // the tables of a few presets instead of the whole font's, and of each instrument only the
  // samples its notes reach.
  std::shared_ptr<const CutSoundFont> cut;
  if (synth && piece && !whole_font) cut = CutSoundFontFor(font_path, piece->presets, piece->notes);
  if (cut) {
    fluid_sfloader_t* loader = fl->new_fluid_defsfloader(settings);
    if (loader && fl->fluid_sfloader_set_callbacks(loader, CutOpen, CutRead, CutSeek, CutTell,
                                                   CutClose) == FLUID_OK) {
      fl->fluid_synth_add_sfloader(synth, loader);
      cut_name = "valkana6-cut-font-" + std::to_string(++cuts) + ".sf2";
      std::lock_guard<std::mutex> lock(cut_fonts_mu);
      cut_fonts[cut_name] = cut;
    } else if (loader) {
      fl->delete_fluid_sfloader(loader);
    }
  }
  // No instrument is chosen yet, so none is read.
  if (synth)
    sfont =
        fl->fluid_synth_sfload(synth, cut_name.empty() ? font_path.c_str() : cut_name.c_str(), 0);
  if (!synth || sfont == FLUID_FAILED) {
    const bool was_cut = !cut_name.empty();
    DeleteSynth();
    // A cut font the synthesizer refuses: the whole font, as without one.
    return was_cut && MakeSynth(nullptr);
  }
  return true;
}

void MidiPlayer::Core::DeleteSynth() {
  if (synth) fl->delete_fluid_synth(synth);
  if (settings) fl->delete_fluid_settings(settings);
  synth = nullptr;
  settings = nullptr;
  if (!cut_name.empty()) {
    std::lock_guard<std::mutex> lock(cut_fonts_mu);
    cut_fonts.erase(cut_name);
    cut_name.clear();
  }
  // The samples and the font's tables were many blocks of the heap: give the pages back.
  malloc_trim(0);
}

void MidiPlayer::Core::Dispatch(const MidiPiece& piece, const MidiEventAt& e) {
  const int ch = e.status & 0x0F;
  switch (e.status & 0xF0) {
    case 0x80:
      fl->fluid_synth_noteoff(synth, ch, e.a);
      break;
    case 0x90:
      fl->fluid_synth_noteon(synth, ch, e.a, e.b);
      break;
    case 0xA0:
      fl->fluid_synth_key_pressure(synth, ch, e.a, e.b);
      break;
    case 0xB0:
      fl->fluid_synth_cc(synth, ch, e.a, e.b);
      break;
    case 0xC0:
      fl->fluid_synth_program_change(synth, ch, e.a);
      break;
    case 0xD0:
      fl->fluid_synth_channel_pressure(synth, ch, e.a);
      break;
    case 0xE0:
      fl->fluid_synth_pitch_bend(synth, ch, e.a | e.b << 7);
      break;
    case 0xF0:
      if (e.size > 0) {
        fl->fluid_synth_sysex(synth, reinterpret_cast<const char*>(piece.sysex.data() + e.data),
                              int(e.size), nullptr, nullptr, nullptr, 0);
      }
      break;
  }
}

bool MidiPlayer::Core::RenderTrack(Track& t, const MidiPiece& piece) {
  // Every piece renders on a synthesizer of its own, made new, with its instruments chosen
  // (and so read from the soundfont) before its first note, each held on a channel of its
  // own for as long as the piece renders so that a program change never reads it again;
  // a channel that plays before choosing has the first instrument, as in a reset synthesizer.
  if (!MakeSynth(&piece)) return true;  // the font has gone: this piece stays silent
  for (int ch : piece.default_channels) {
    fl->fluid_synth_program_select(synth, ch, sfont, ch == kDrumChannel ? kDrumBank : 0, 0);
  }
  int hold = kPieceChannels;
  for (const auto& [bank, program] : piece.presets) {
    if (hold < kSynthChannels) fl->fluid_synth_program_select(synth, hold++, sfont, bank, program);
  }
  // The events of the first time round, then of the following ones on the loop's clock.
  size_t index = 0;
  int64_t round_start = 0;
  // (A piece cut at the longest rendered stretch starts again where it was cut.)
  auto next_frame = [&]() -> int64_t {
    if (index == piece.events.size() || (t.repeat && piece.events[index].frame > t.loop)) {
      if (!t.repeat || t.loop <= 0 || piece.events.empty()) return INT64_MAX;
      index = 0;
      round_start += t.loop;
    }
    return round_start + piece.events[index].frame;
  };
  int64_t pos = 0;
  while (pos < t.length) {
    std::function<void()> hook;
    {
      std::lock_guard<std::mutex> lock(mu);
      if (quit || serial != t.serial) return false;
      hook = this->hook;
    }
    if (hook) hook();
    const int64_t chunk_end = std::min(t.length, pos + kChunkFrames);
    while (pos < chunk_end) {
      int64_t at;
      while ((at = next_frame()) <= pos) Dispatch(piece, piece.events[index++]);
      const int n = int(std::min(chunk_end, at) - pos);
      float* buf = scratch.data();
      fl->fluid_synth_write_float(synth, n, buf, 0, 2, buf, 1, 2);
      int16_t* dst = t.samples.get() + 2 * pos;
      for (int i = 0; i < 2 * n; ++i) {
        dst[i] = int16_t(std::clamp(std::lrint(buf[i] * kSampleScale), -32768L, 32767L));
      }
      pos += n;
    }
    t.rendered.store(pos, std::memory_order_release);
  }
  return true;
}

void MidiPlayer::Core::Work() {
  // Rendering ahead may take the time it needs: the game's own thread comes first.
  setpriority(PRIO_PROCESS, gettid(), 10);
  // Nothing is loaded until a piece is asked for (or someone waits for the soundfont): the
  // game's first frames come without the synthesizer's libraries.
  {
    std::unique_lock<std::mutex> lock(mu);
    wake.wait(lock, [&] { return quit || serial != 0 || ready_wanted; });
    // The title asks for its piece before the window's first frame: the libraries and the
    // first synthesizer wait until that frame is out (looked at every few milliseconds).
    while (!quit && FirstFrameHeld()) {
      wake.wait_for(lock, std::chrono::milliseconds(4), [&] { return quit; });
    }
  }
  bool ok = false;
  if (!font_path.empty()) {
    std::string why;
    std::unique_ptr<const FluidCalls> own;
    if (library_file.empty()) {
      fl = SystemFluidCalls(&why);
    } else {
      own = OpenFluidCalls(library_file, &why);
      fl = own.get();
      own_calls = std::move(own);
    }
    if (!fl) std::fprintf(stderr, "valkana6: the music is silent: %s\n", why.c_str());
  }
  // The font is read once to see that it serves, cut down to nothing so that its tables
  // are not all taken in; each piece then reads it anew.
  if (fl) {
    QuietAllLogs(fl);
    static const MidiPiece kNothing;
    ok = MakeSynth(&kNothing);
    DeleteSynth();
  }
  {
    std::lock_guard<std::mutex> lock(mu);
    loading = false;
    has_synth = ok;
  }
  changed.notify_all();
  uint64_t handled = 0;
  for (;;) {
    std::shared_ptr<const MidiPiece> piece;
    bool repeat = false;
    uint64_t s = 0;
    {
      std::unique_lock<std::mutex> lock(mu);
      // Woken by a request; while the audio thread may still leave an older track, also
      // now and then to free it.
      auto request = [&] { return quit || serial != handled; };
      if (published.size() > 1) {
        wake.wait_for(lock, std::chrono::milliseconds(100), request);
      } else {
        wake.wait(lock, request);
      }
      if (quit) break;
      s = serial;
      piece = want;
      repeat = want_repeat;
    }
    CollectRetired();
    if (s == handled) continue;
    handled = s;
    if (!ok) continue;  // no soundfont: the music stays silent
    std::unique_ptr<Track> track = MakeTrack(piece.get(), repeat, s, rate);
    Track* t = track.release();
    Publish(t);
    bool whole = true;
    if (t->length > 0) {
      // The audio thread leaves the piece before at its next block: free it before this one
      // grows, so that the two are not in memory together.
      for (int i = 0; i < 50 && playing_serial.load(std::memory_order_acquire) != s; ++i) {
        if (Superseded(s)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      CollectRetired();
      whole = RenderTrack(*t, *piece);
      DeleteSynth();
    }
    if (whole) {
      std::lock_guard<std::mutex> lock(mu);
      rendered_serial = s;
    }
    changed.notify_all();
  }
  {
    std::lock_guard<std::mutex> lock(mu);
    worker_done = true;
    has_synth = false;
  }
  changed.notify_all();
}

void MidiPlayer::Core::Publish(Track* t) {
  published.push_back(t);
  if (Track* stale = pending.exchange(t, std::memory_order_acq_rel)) {
    published.erase(std::find(published.begin(), published.end(), stale));
    delete stale;  // the audio thread never took it
  }
}

void MidiPlayer::Core::CollectRetired() {
  const uint64_t playing = playing_serial.load(std::memory_order_acquire);
  std::erase_if(published, [&](Track* t) {
    if (t->serial >= playing) return false;
    delete t;
    return true;
  });
}

void MidiPlayer::Core::Render(float* out, int frames) {
  if (freed.load(std::memory_order_acquire)) return;
  if (Track* next = pending.exchange(nullptr, std::memory_order_acq_rel)) {
    current = next;
    position = 0;
    playing_serial.store(next->serial, std::memory_order_release);
  }
  Track* t = current;
  if (!t || !t->samples) return;
  const int64_t rendered = t->rendered.load(std::memory_order_acquire);
  constexpr float kToFloat = 1.0f / kSampleScale;
  while (frames > 0) {
    if (position >= t->length) {
      if (!t->repeat) {
        if (position == t->length) finished_serial.store(t->serial, std::memory_order_release);
        position = t->length + 1;
        return;
      }
      position -= t->loop;
    }
    // Where the music thread is not yet, the piece holds.
    const int64_t end = std::min(t->join > position ? t->join : t->length, rendered);
    if (position >= end) return;
    const int n = int(std::min<int64_t>(frames, end - position));
    const int16_t* src = t->samples.get() + 2 * position;
    if (position < t->join) {
      for (int i = 0; i < 2 * n; ++i) out[i] += src[i] * kToFloat;
    } else {
      const int16_t* earlier = src - 2 * t->loop;
      for (int f = 0; f < n; ++f) {
        const float a = float(position + f - t->join) / float(kJoinFrames);
        for (int c = 0; c < 2; ++c) {
          const int i = 2 * f + c;
          out[i] += (src[i] * (1.0f - a) + earlier[i] * a) * kToFloat;
        }
      }
    }
    out += 2 * n;
    frames -= n;
    position += n;
  }
}

MidiPlayer::MidiPlayer(int rate) : core_(std::make_shared<Core>(rate)) {}

MidiPlayer::~MidiPlayer() { SmfFree(); }

void MidiPlayer::UseWholeSoundFontForTest() {
  std::lock_guard<std::mutex> lock(core_->mu);
  core_->whole_font = true;
}

void MidiPlayer::UseSynthLibraryForTest(const std::string& file) {
  std::lock_guard<std::mutex> lock(core_->mu);
  core_->library_file = file;
}

void MidiPlayer::SetRenderHookForTest(std::function<void()> hook) {
  std::lock_guard<std::mutex> lock(core_->mu);
  core_->hook = std::move(hook);
}

void MidiPlayer::LoadSoundFontAsync(const std::string& path) {
  std::lock_guard<std::mutex> lock(core_->mu);
  if (core_->freed || core_->started) return;
  core_->started = true;
  core_->loading = true;
  // The thread keeps the core alive as long as it runs, even past a release that stopped
  // waiting for it.
  core_->font_path = path;
  worker_ = std::thread([core = core_] { core->Work(); });
}

bool MidiPlayer::WaitUntilReady() {
  std::unique_lock<std::mutex> lock(core_->mu);
  core_->ready_wanted = true;
  core_->wake.notify_all();
  core_->changed.wait(lock, [this] { return !core_->loading; });
  return core_->has_synth;
}

bool MidiPlayer::ready() const {
  std::lock_guard<std::mutex> lock(core_->mu);
  return core_->has_synth;
}

bool MidiPlayer::WaitUntilRendered() {
  std::unique_lock<std::mutex> lock(core_->mu);
  core_->ready_wanted = true;
  core_->wake.notify_all();
  Core& c = *core_;
  c.changed.wait(lock, [&] {
    return !c.loading &&
           (!c.has_synth || c.rendered_serial == c.serial || c.worker_done || c.freed);
  });
  return c.has_synth && c.want && c.rendered_serial == c.serial;
}

int MidiPlayer::SmfSetDevice(int device, int) {
  std::lock_guard<std::mutex> lock(core_->mu);
  if (core_->freed || (device != kDefaultDevice && device != 0)) return 1;
  core_->device_selected = true;
  return 0;
}

int MidiPlayer::SmfLoadFile(const std::string& path, int) {
  std::vector<uint8_t> bytes;
  // The piece checks out when its events can be read to every track's end.
  std::shared_ptr<const MidiPiece> piece =
      ReadSoundFile(path, &bytes) ? ReadPiece(bytes, core_->rate) : nullptr;
  Core& c = *core_;
  {
    std::lock_guard<std::mutex> lock(c.mu);
    if (c.freed) return 1;
    c.want = nullptr;  // the piece that played stops
    ++c.serial;
    c.loaded = piece;
  }
  c.wake.notify_one();
  return piece ? 0 : 1;
}

int MidiPlayer::SmfPlay(int option, int, int) {
  Core& c = *core_;
  {
    std::lock_guard<std::mutex> lock(c.mu);
    if (c.freed || !c.loaded || !c.device_selected) return 1;
    c.want = c.loaded;
    c.want_repeat = option == kRepeat;
    ++c.serial;
  }
  c.wake.notify_one();
  return 0;
}

int MidiPlayer::SmfStop() {
  Core& c = *core_;
  {
    std::lock_guard<std::mutex> lock(c.mu);
    if (c.freed) return 1;
    c.want = nullptr;
    ++c.serial;
  }
  c.wake.notify_one();
  return 0;
}

int MidiPlayer::SmfFree() {
  Core& c = *core_;
  {
    std::unique_lock<std::mutex> lock(c.mu);
    if (c.freed) return 0;
    c.freed = true;
    c.quit = true;
    c.want = nullptr;
    c.loaded = nullptr;
    c.wake.notify_all();
    // A load or a render in progress is waited for, but not for ever: a music thread stuck
    // in the synthesizer is left behind with what it owns, and the game goes on closing.
    if (!c.changed.wait_for(lock, kFreeBound, [&] { return c.worker_done || !c.started; })) {
      lock.unlock();
      worker_.detach();
      c.changed.notify_all();
      return 0;
    }
  }
  if (worker_.joinable()) worker_.join();
  c.changed.notify_all();
  return 0;
}

void MidiPlayer::Render(float* out, int frames) { core_->Render(out, frames); }

bool MidiPlayer::playing() const {
  std::lock_guard<std::mutex> lock(core_->mu);
  return core_->want && core_->finished_serial.load(std::memory_order_acquire) != core_->serial;
}

}  // namespace v6

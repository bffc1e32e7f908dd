// The MIDI player on FluidSynth. The synthesizer and its soundfont are made on a loader thread;
// pieces are checked and read on the caller's thread and handed to a FluidSynth player from
// memory, so the audio thread never reads a file. The player is timed by the samples the
// audio thread renders, and every switch of pieces happens under the lock that rendering
// only ever tries to take.
#include "platform/midi_player.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/wave_file.h"

namespace v6 {

struct MidiPlayer::Synth {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  fluid_player_t* player = nullptr;
};

namespace {

constexpr int kScratchFrames = 1024;
// Frames rendered between cutting the voices and resetting the synthesizer.
constexpr int kCutFrames = 64;

void QuietLog(int, const char*, void*) {}

// Reads a variable-length quantity; false when it runs past `end` or exceeds four bytes.
bool ReadVarLen(const uint8_t*& p, const uint8_t* end, uint32_t* value) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    if (p >= end) return false;
    const uint8_t b = *p++;
    v = (v << 7) | (b & 0x7F);
    if (!(b & 0x80)) {
      *value = v;
      return true;
    }
  }
  return false;
}

uint32_t Be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The meta events of a fixed length: the track's end, tempo, time-code offset, time and
// key signature.
bool FixedMetaLengthFits(uint8_t type, uint32_t len) {
  switch (type) {
    case 0x2F: return len == 0;
    case 0x51: return len == 3;
    case 0x54: return len == 5;
    case 0x58: return len == 4;
    case 0x59: return len == 2;
    default: return true;
  }
}

// Walks one track's events; returns its length in ticks or -1 when an event is malformed or
// the track has no end marker.
int64_t MeasureTrack(const uint8_t* p, const uint8_t* end) {
  int64_t tick = 0;
  uint8_t running = 0;
  while (p < end) {
    uint32_t delta;
    if (!ReadVarLen(p, end, &delta)) return -1;
    tick += delta;
    if (p >= end) return -1;
    uint8_t status = *p;
    if (status & 0x80) {
      ++p;
    } else if (running) {
      status = running;
    } else {
      return -1;  // data byte with no running status
    }
    if (status == 0xFF) {
      if (p >= end) return -1;
      const uint8_t type = *p++;
      uint32_t len;
      if (!ReadVarLen(p, end, &len) || len > uint32_t(end - p)) return -1;
      // The player refuses a file whose track end, tempo, time-code offset, time signature
      // or key signature is not of its fixed length, and a repeating piece it cannot load is
      // tried again and again within one render that never returns.
      if (!FixedMetaLengthFits(type, len)) return -1;
      p += len;
      if (type == 0x2F) return tick;  // end of track
      running = 0;
    } else if (status == 0xF7) {
      return -1;  // an escaped event: the player cannot load a file that holds one
    } else if (status == 0xF0) {
      uint32_t len;
      if (!ReadVarLen(p, end, &len) || len > uint32_t(end - p)) return -1;
      p += len;
      running = 0;
    } else if (status >= 0xF0) {
      return -1;  // system messages have no place in a file
    } else {
      const int data = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
      if (end - p < data) return -1;
      for (int i = 0; i < data; ++i) {
        if (p[i] & 0x80) return -1;
      }
      p += data;
      running = status;
    }
  }
  // A track must close with its end marker: the player loses its way in one that simply
  // stops (one whose last event is a meta event it does not know repeats for ever).
  return -1;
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

int64_t MeasureSmf(std::span<const uint8_t> bytes) {
  const uint8_t* p = bytes.data();
  const uint8_t* end = p + bytes.size();
  if (bytes.size() < 14 || std::memcmp(p, "MThd", 4) != 0) return -1;
  // The header is six bytes long: the player reads six and looks for the first track
  // right after them, whatever length the header gives.
  const uint32_t header = Be32(p + 4);
  if (header != 6) return -1;
  const int format = p[8] << 8 | p[9];
  const int declared = p[10] << 8 | p[11];
  const int division = p[12] << 8 | p[13];
  // What the player can play: ticks per quarter note (not frames of time code), and as
  // many track chunks as the header says and nothing else among them. Files it would
  // choke on (its render would never return) play nothing instead.
  if (format > 2 || division == 0 || (division & 0x8000) != 0) return -1;
  if (declared == 0 || (format == 0 && declared != 1)) return -1;
  p += 8 + header;
  int tracks = 0;
  int64_t length = 0;
  while (end - p >= 8) {
    const uint32_t size = Be32(p + 4);
    if (size > uint32_t(end - p - 8)) return -1;  // chunk cut short
    if (std::memcmp(p, "MTrk", 4) != 0) return -1;
    const int64_t t = MeasureTrack(p + 8, p + 8 + size);
    if (t < 0) return -1;
    length = std::max(length, t);
    ++tracks;
    p += 8 + size;
  }
  // A piece that lasts no time at all would start again at once, for ever, within one
  // render: it is refused like a broken one.
  return tracks == declared && length > 0 ? length : -1;
}

MidiPlayer::MidiPlayer(int rate) : rate_(rate), scratch_(2 * kScratchFrames) {}

MidiPlayer::~MidiPlayer() { SmfFree(); }

void MidiPlayer::LoadSoundFontAsync(const std::string& path) {
  std::lock_guard<std::mutex> lock(mu_);
  if (freed_ || loading_ || synth_ || loader_.joinable()) return;
  loading_ = true;
  loader_ = std::thread([this, path] { LoadSoundFont(path); });
}

void MidiPlayer::LoadSoundFont(std::string path) {
  Synth* s = nullptr;
  if (!path.empty()) {
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) {
      fluid_set_log_function(level, QuietLog, nullptr);
    }
    s = new Synth;
    s->settings = new_fluid_settings();
    fluid_settings_setnum(s->settings, "synth.sample-rate", rate_);
    fluid_settings_setint(s->settings, "synth.lock-memory", 0);
    fluid_settings_setstr(s->settings, "player.timing-source", "sample");
    s->synth = s->settings ? new_fluid_synth(s->settings) : nullptr;
    if (!s->synth || fluid_synth_sfload(s->synth, path.c_str(), 1) == FLUID_FAILED) {
      if (s->synth) delete_fluid_synth(s->synth);
      if (s->settings) delete_fluid_settings(s->settings);
      delete s;
      s = nullptr;
    }
  }
  std::lock_guard<std::mutex> lock(mu_);
  loading_ = false;
  synth_ = s;
  if (synth_ && want_play_) StartLocked();
  loaded_cv_.notify_all();
}

bool MidiPlayer::WaitUntilReady() {
  std::unique_lock<std::mutex> lock(mu_);
  loaded_cv_.wait(lock, [this] { return !loading_; });
  return synth_ != nullptr;
}

bool MidiPlayer::ready() const {
  std::lock_guard<std::mutex> lock(mu_);
  return synth_ != nullptr;
}

int MidiPlayer::SmfSetDevice(int device, int) {
  std::lock_guard<std::mutex> lock(mu_);
  if (freed_ || (device != kDefaultDevice && device != 0)) return 1;
  device_selected_ = true;
  return 0;
}

int MidiPlayer::SmfLoadFile(const std::string& path, int) {
  std::vector<uint8_t> bytes;
  // The piece checks out when its length can be measured.
  const int64_t ticks = ReadSoundFile(path, &bytes) ? MeasureSmf(bytes) : -1;
  std::lock_guard<std::mutex> lock(mu_);
  if (freed_) return 1;
  StopLocked();
  if (ticks < 0) {
    piece_.clear();
    return 1;
  }
  piece_ = std::move(bytes);
  return 0;
}

int MidiPlayer::SmfPlay(int option, int, int) {
  std::lock_guard<std::mutex> lock(mu_);
  if (freed_ || piece_.empty() || !device_selected_) return 1;
  want_play_ = true;
  repeat_ = option == kRepeat;
  if (synth_) StartLocked();
  return 0;
}

int MidiPlayer::SmfStop() {
  std::lock_guard<std::mutex> lock(mu_);
  if (freed_) return 1;
  StopLocked();
  return 0;
}

void MidiPlayer::StopLocked() {
  want_play_ = false;
  if (!synth_) return;
  if (synth_->player) {
    fluid_player_stop(synth_->player);
    delete_fluid_player(synth_->player);
    synth_->player = nullptr;
  }
  // Nothing of the old piece may hang: the audio thread cuts the voices before anything else
  // renders (a reset made here would not silence what already sounds).
  cut_pending_ = true;
}

void MidiPlayer::StartLocked() {
  const bool play = want_play_;
  StopLocked();
  want_play_ = play;
  fluid_player_t* p = new_fluid_player(synth_->synth);
  if (!p) return;
  if (fluid_player_add_mem(p, piece_.data(), piece_.size()) != FLUID_OK) {
    delete_fluid_player(p);
    return;
  }
  fluid_player_set_loop(p, repeat_ ? -1 : 1);
  // The audio thread starts it once the old piece is cut.
  synth_->player = p;
  player_started_ = false;
}

int MidiPlayer::SmfFree() {
  std::thread loader;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (freed_) return 0;
    freed_ = true;
    StopLocked();
    loader.swap(loader_);
  }
  if (loader.joinable()) loader.join();  // a soundfont still loading is waited for
  Synth* s;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (synth_) StopLocked();
    s = synth_;
    synth_ = nullptr;
    piece_.clear();
  }
  if (s) {
    delete_fluid_synth(s->synth);
    delete_fluid_settings(s->settings);
    delete s;
  }
  return 0;
}

void MidiPlayer::Render(float* out, int frames) {
  std::unique_lock<std::mutex> lock(mu_, std::try_to_lock);
  if (!lock.owns_lock() || !synth_) return;
  fluid_synth_t* synth = synth_->synth;
  float* buf = scratch_.data();
  auto write = [&](int n) {
    fluid_synth_write_float(synth, n, buf, 0, 2, buf, 1, 2);
    for (int i = 0; i < 2 * n; ++i) out[i] += buf[i];
    out += 2 * n;
    frames -= n;
  };
  if (cut_pending_ && frames > 0) {
    fluid_synth_all_sounds_off(synth, -1);
    write(std::min(frames, kCutFrames));
    fluid_synth_system_reset(synth);
    cut_pending_ = false;
  }
  // Once the cut is through and no piece is loaded into the player, nothing can sound: the
  // synthesizer rests.
  if (!synth_->player) return;
  if (!player_started_) {
    fluid_player_play(synth_->player);
    player_started_ = true;
  }
  while (frames > 0) write(std::min(frames, kScratchFrames));
}

bool MidiPlayer::playing() const {
  std::lock_guard<std::mutex> lock(mu_);
  if (!synth_ || !synth_->player) return want_play_;
  return !player_started_ || fluid_player_get_status(synth_->player) == FLUID_PLAYER_PLAYING;
}

}  // namespace v6

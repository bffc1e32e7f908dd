// The MIDI player: Standard MIDI Files rendered by FluidSynth with a General MIDI soundfont,
// driven through the five calls of the game's MIDI library and mixed by the audio thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace v6 {

// The system's General MIDI soundfont: the default-GM link of the soundfont packages, else
// FluidR3, else any .sf2 in the usual folders; "" when there is none.
std::string FindGeneralMidiSoundFont();

// Checks that `bytes` hold a Standard MIDI File whose tracks all parse to their end, and
// returns the length of the piece in ticks (the latest end of a track); -1 when it does not,
// or when the piece would stall the player (it lasts no time, a track has no end marker,
// it holds an escaped event, or a meta event of a fixed length has another).
int64_t MeasureSmf(std::span<const uint8_t> bytes);

class MidiPlayer {
 public:
  // The play option that makes a piece start again from its beginning when it ends.
  static constexpr int kRepeat = 2;
  static constexpr int kDefaultDevice = -1;  // the system's default MIDI output

  explicit MidiPlayer(int rate);
  ~MidiPlayer();  // as SmfFree
  MidiPlayer(const MidiPlayer&) = delete;
  MidiPlayer& operator=(const MidiPlayer&) = delete;

  // Starts loading the soundfont on a thread of its own and returns at once. Music asked for
  // before it is ready starts when it is. An empty path means no soundfont: music stays silent.
  void LoadSoundFontAsync(const std::string& path);
  // Waits until the background load has ended; true when a soundfont is ready.
  bool WaitUntilReady();
  bool ready() const;

  // The library's calls; 0 is success. -1 (or 0) selects the default output.
  int SmfSetDevice(int device, int flags);
  // Reads the piece; the piece that played stops. A missing or malformed file is refused
  // (nonzero) and leaves nothing loaded.
  int SmfLoadFile(const std::string& path, int flags);
  // Starts the loaded piece from its beginning; option kRepeat repeats it without end.
  int SmfPlay(int option, int from, int flags);
  int SmfStop();
  // Releases the synthesizer; later calls do nothing.
  int SmfFree();

  // Audio thread: adds `frames` interleaved stereo frames of the music into `out`. Never
  // waits: when the UI thread is switching pieces this block of music is skipped.
  void Render(float* out, int frames);

  // Whether a piece is started (or about to start on the next block) and not yet at its end.
  bool playing() const;

 private:
  struct Synth;
  void LoadSoundFont(std::string path);
  // Gives the loaded piece to a new FluidSynth player; the audio thread starts it once the
  // old piece is cut (mu_ held).
  void StartLocked();
  void StopLocked();

  const int rate_;
  mutable std::mutex mu_;
  std::condition_variable loaded_cv_;
  std::thread loader_;
  bool loading_ = false;
  bool freed_ = false;
  bool device_selected_ = false;
  Synth* synth_ = nullptr;      // null until the soundfont is ready
  std::vector<uint8_t> piece_;  // the loaded piece, empty when none
  bool want_play_ = false;      // asked to play (waits for the soundfont if need be)
  bool repeat_ = false;
  // Set by a stop or a switch: the audio thread cuts every voice, lets the cut through one
  // short block, then resets the synthesizer, which also empties its reverb and chorus.
  bool cut_pending_ = false;
  bool player_started_ = false;  // the current player was told to play (audio thread)
  std::vector<float> scratch_;
};

}  // namespace v6

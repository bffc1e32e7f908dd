// The MIDI player: Standard MIDI Files rendered by FluidSynth with a General MIDI soundfont,
// driven through the five calls of the game's MIDI library and mixed by the audio thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/smf_file.h"
#include "platform/soundfont_cut.h"

namespace v6 {

// The system's General MIDI soundfont: the default-GM link of the soundfont packages, else
// FluidR3, else any .sf2 in the usual folders; "" when there is none.
std::string FindGeneralMidiSoundFont();

// A piece's events put in playing order on one clock of output frames, with what it needs
// from the soundfont. Made by ReadPiece from a file that MeasureSmf accepts.
struct MidiPiece;
std::shared_ptr<const MidiPiece> ReadPiece(std::span<const uint8_t> bytes, int rate);
// For checks: the piece's length in frames and the (bank, program) pairs it plays, bank 128
// being the drum kits.
int64_t PieceFrames(const MidiPiece& piece);
std::vector<std::pair<int, int>> PiecePresets(const MidiPiece& piece);
// The (key, velocity) pairs its notes are played with.
const PlayedNotes& PieceNotes(const MidiPiece& piece);

// How the audio thread plays a piece rendered ahead: its first `length` frames, then, when
// it repeats, the last `loop` of them again and again (the join into the repeat is already
// in those frames). A piece played once ends after `length` frames and `loop` is 0. A
// rendering made ahead of the game, for a build without the synthesizer, keeps this shape.
struct PieceShape {
  int64_t length = 0;
  int64_t loop = 0;
};
PieceShape ShapeOfPiece(const MidiPiece& piece, bool repeat, int rate);

// The player renders each piece ahead, once, on a music thread of its own into a buffer that
// the audio thread repeats: a piece costs its synthesis once however long it plays, the audio
// thread only copies, and no call of the game's thread ever waits on a render. Each piece
// renders on a synthesizer of its own that reads the soundfont cut down to the piece: the
// presets it plays, the zones its notes reach and their samples.
class MidiPlayer {
 public:
  // The play option that makes a piece start again from its beginning when it ends.
  static constexpr int kRepeat = 2;
  static constexpr int kDefaultDevice = -1;  // the system's default MIDI output

  explicit MidiPlayer(int rate);
  ~MidiPlayer();  // as SmfFree; the audio thread must no longer call Render
  MidiPlayer(const MidiPlayer&) = delete;
  MidiPlayer& operator=(const MidiPlayer&) = delete;

  // Starts the music thread and returns at once. The thread loads the synthesizer and the
  // soundfont when the first piece is asked for (or WaitUntilReady is called); music asked
  // for before they are ready starts when they are. An empty path means no soundfont, and a
  // synthesizer that cannot be loaded no synthesizer: music stays silent.
  void LoadSoundFontAsync(const std::string& path);
  // Waits until the background load has ended; true when a soundfont is ready.
  bool WaitUntilReady();
  bool ready() const;
  // For tests and tools: waits until the piece asked for last is wholly rendered (or there is
  // none, or no soundfont); false when there is nothing to play.
  bool WaitUntilRendered();

  // The library's calls; 0 is success. -1 (or 0) selects the default output. None of them
  // waits on the music thread.
  int SmfSetDevice(int device, int flags);
  // Reads the piece; the piece that played stops. A missing or malformed file is refused
  // (nonzero) and leaves nothing loaded.
  int SmfLoadFile(const std::string& path, int flags);
  // Starts the loaded piece from its beginning; option kRepeat repeats it without end.
  int SmfPlay(int option, int from, int flags);
  int SmfStop();
  // Ends the music thread and releases the synthesizer; later calls do nothing. A music
  // thread that does not answer within a second is left to end on its own (it owns what it
  // uses) and the call returns.
  int SmfFree();

  // Audio thread: adds `frames` interleaved stereo frames of the music into `out`. Never
  // waits, allocates or frees: where the music thread has not rendered that far yet, the
  // piece holds and this block stays silent.
  void Render(float* out, int frames);

  // Whether a piece is asked to play and the audio thread has not yet played it to its end.
  bool playing() const;

  // For tests: called on the music thread before each stretch of rendering, outside every
  // lock the game's thread takes (a render made slow or stuck). Set before LoadSoundFontAsync.
  void SetRenderHookForTest(std::function<void()> hook);
  // For checks: every piece renders on the whole soundfont rather than on the font cut down
  // to it. Set before LoadSoundFontAsync.
  void UseWholeSoundFontForTest();
  // For checks: every piece renders on the synthesizer's whole set of voices from its start
  // (rather than on fewer, and again on them all only when it needs them). Set before
  // LoadSoundFontAsync.
  void UseEveryVoiceForTest();
  // For tests: the synthesizer is loaded from this library file instead of the system's.
  // Set before LoadSoundFontAsync.
  void UseSynthLibraryForTest(const std::string& file);

  struct Core;

 private:
  std::shared_ptr<Core> core_;
  std::thread worker_;
};

}  // namespace v6

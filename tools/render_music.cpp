// Renders each piece of music ahead, through the game's own MIDI player and a General MIDI
// soundfont, into a WAV file of exactly what the audio thread plays when the game repeats
// the piece, and writes the list of pieces with where each repeat starts again. The builds
// without the synthesizer (the web page, Windows) play these renderings compressed.
//
// usage: render_music [--soundfont SF2] OUT_DIR FILE.mid...
//   writes OUT_DIR/NAME.wav for each piece and OUT_DIR/pieces.txt, one line a piece:
//   `NAME FRAMES LOOP_START GATED_DB` at 44100 frames a second: play the FRAMES frames, then
//   again from LOOP_START to the end, for ever; GATED_DB is the gated loudness measured here,
//   which a compressed copy keeps to within a decibel.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/midi_player.h"
#include "platform/wave_file.h"
#include "tools/content/loudness.h"

namespace {

constexpr int kRate = 44100;
constexpr int kBlock = 4096;

int Fail(const std::string& what) {
  std::fprintf(stderr, "render_music: %s\n", what.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string font = v6::FindGeneralMidiSoundFont();
  if (args.size() >= 2 && args[0] == "--soundfont") {
    font = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.size() < 2) return Fail("usage: render_music [--soundfont SF2] OUT_DIR FILE.mid...");
  if (font.empty()) return Fail("no General MIDI soundfont (package fluid-soundfont-gm)");
  const std::filesystem::path out_dir = args[0];
  std::error_code ec;
  std::filesystem::create_directories(out_dir, ec);

  v6::MidiPlayer player(kRate);
  player.LoadSoundFontAsync(font);
  if (!player.WaitUntilReady()) return Fail("the soundfont " + font + " cannot be read");
  player.SmfSetDevice(v6::MidiPlayer::kDefaultDevice, 0);

  std::string list;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& path = args[i];
    std::vector<uint8_t> bytes;
    std::shared_ptr<const v6::MidiPiece> piece;
    if (v6::ReadSoundFile(path, &bytes)) piece = v6::ReadPiece(bytes, kRate);
    if (!piece) return Fail(path + ": not a piece the player plays");
    const v6::PieceShape shape = v6::ShapeOfPiece(*piece, /*repeat=*/true, kRate);
    if (player.SmfLoadFile(path, 0) != 0 || player.SmfPlay(v6::MidiPlayer::kRepeat, 0, 0) != 0 ||
        !player.WaitUntilRendered()) {
      return Fail(path + ": the player did not render it");
    }
    // The audio thread's own reading of the rendering, from its start to where it repeats.
    std::vector<float> stereo(2 * size_t(shape.length), 0.0f);
    for (int64_t at = 0; at < shape.length; at += kBlock) {
      const int n = int(std::min<int64_t>(kBlock, shape.length - at));
      player.Render(stereo.data() + 2 * at, n);
    }
    player.SmfStop();
    const std::string name = std::filesystem::path(path).stem().string();
    v6::WaveWriter wav;
    if (!wav.Open((out_dir / (name + ".wav")).string(), kRate)) {
      return Fail((out_dir / (name + ".wav")).string() + ": cannot be written");
    }
    wav.Write(stereo.data(), int(shape.length));
    wav.Close();
    const v6::gen::Loudness loud = v6::gen::MeasureLoudness(stereo, kRate);
    char line[160];
    std::snprintf(line, sizeof line, "%s %lld %lld %.2f\n", name.c_str(),
                  static_cast<long long>(shape.length),
                  static_cast<long long>(shape.length - shape.loop), loud.gated);
    list += line;
  }
  FILE* f = std::fopen((out_dir / "pieces.txt").string().c_str(), "wb");
  if (!f || std::fwrite(list.data(), 1, list.size(), f) != list.size() || std::fclose(f) != 0) {
    return Fail((out_dir / "pieces.txt").string() + ": cannot be written");
  }
  player.SmfFree();
  return 0;
}

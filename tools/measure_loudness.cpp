// Measures how loud the game's sounds are: every piece of music rendered through the game's
// own MIDI player with the system's soundfont, every effect as the mixer plays it, or any
// WAV file (such as a run's --audio-out copy), each printed as RMS, gated loudness and peak.
//
// usage: measure_loudness DAT_DIR                 every .mid and .wav in the folder
//        measure_loudness [--parts S] FILE...     the named .mid and .wav files; with
//                                                 --parts, each also in pieces of S seconds
//
// Columns, all in dB below full scale: `rms` over the whole sound; `gated` the mean level of
// its 400 ms blocks with the quiet ones left out (silence and blocks 10 dB under the rest do
// not count), the long-term level a listener hears; `k-gated` the same after the ear-shaped
// filter of broadcast loudness meters, which weighs the bass less; `max100` the loudest tenth
// of a second; `peak` the largest sample. `clip` counts samples at full scale.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/midi_player.h"
#include "platform/wave_file.h"
#include "tools/content/loudness.h"

namespace {

constexpr int kRate = 44100;
constexpr int kBlock = 512;
constexpr double kLongestPiece = 15 * 60.0;  // seconds: a piece that never ends is cut here

// A piece through the game's player, from its start until it ends.
bool RenderPiece(v6::MidiPlayer& player, const std::string& path, std::vector<float>* out) {
  out->clear();
  if (player.SmfLoadFile(path, 0) != 0 || player.SmfPlay(0, 0, 0) != 0) return false;
  std::vector<float> block(2 * kBlock);
  while (player.playing() && out->size() < 2 * kLongestPiece * kRate) {
    std::fill(block.begin(), block.end(), 0.0f);
    player.Render(block.data(), kBlock);
    out->insert(out->end(), block.begin(), block.end());
  }
  player.SmfStop();
  return true;
}

// A recording of a played run (--audio-out) is far longer than any sound effect.
constexpr int kLongestRecordingSeconds = 180;

bool ReadWave(const std::string& path, std::vector<float>* out) {
  v6::PcmWave pcm;
  std::string error;
  if (!v6::LoadWaveFile(path, kRate, &pcm, &error, kLongestRecordingSeconds)) {
    std::fprintf(stderr, "measure_loudness: %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  out->resize(pcm.samples.size());
  for (size_t i = 0; i < pcm.samples.size(); ++i) out->at(i) = pcm.samples[i] / 32768.0f;
  return true;
}

std::string Cell(double db) {
  if (db < -199) return "      -";
  char text[16];
  std::snprintf(text, sizeof text, "%7.1f", db);
  return text;
}

void PrintRow(const std::string& name, const v6::gen::Loudness& m) {
  std::printf("%-16s %7.1f %s %s %s %s %s %6ld\n", name.c_str(), m.seconds, Cell(m.rms).c_str(),
              Cell(m.gated).c_str(), Cell(m.k_gated).c_str(), Cell(m.max100).c_str(),
              Cell(m.peak).c_str(), m.clipped);
}

}  // namespace

int main(int argc, char** argv) {
  double parts = 0;
  if (argc >= 3 && std::string(argv[1]) == "--parts") {
    parts = std::atof(argv[2]);
    argv += 2;
    argc -= 2;
  }
  if (argc < 2 || parts < 0) {
    std::fprintf(stderr, "usage: measure_loudness DAT_DIR | [--parts SECONDS] FILE...\n");
    return 2;
  }
  std::vector<std::string> files;
  if (argc == 2 && std::filesystem::is_directory(argv[1])) {
    for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
      const std::string ext = entry.path().extension().string();
      if (ext == ".mid" || ext == ".wav") files.push_back(entry.path().string());
    }
    // Music first, then the effects, each in name order.
    std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
      const bool ma = a.ends_with(".mid"), mb = b.ends_with(".mid");
      return ma != mb ? ma : a < b;
    });
  } else {
    files.assign(argv + 1, argv + argc);
  }

  v6::MidiPlayer player(kRate);
  bool have_music = false;
  for (const std::string& f : files) have_music |= f.ends_with(".mid");
  if (have_music) {
    const std::string font = v6::FindGeneralMidiSoundFont();
    player.LoadSoundFontAsync(font);
    if (!player.WaitUntilReady()) {
      std::fprintf(stderr, "measure_loudness: no General MIDI soundfont could be loaded\n");
      return 1;
    }
    std::printf("soundfont: %s\n", font.c_str());
    player.SmfSetDevice(v6::MidiPlayer::kDefaultDevice, 0);
  }

  std::printf("%-16s %7s %7s %7s %7s %7s %7s %6s\n", "file", "seconds", "rms", "gated", "k-gated",
              "max100", "peak", "clip");
  int failures = 0;
  std::vector<float> sound;
  for (const std::string& f : files) {
    const bool ok = f.ends_with(".mid") ? RenderPiece(player, f, &sound) : ReadWave(f, &sound);
    const std::string name = std::filesystem::path(f).filename().string();
    if (!ok) {
      std::printf("%-16s unreadable\n", name.c_str());
      ++failures;
      continue;
    }
    PrintRow(name, v6::gen::MeasureLoudness(sound, kRate));
    const size_t step = 2 * static_cast<size_t>(parts * kRate);
    for (size_t at = 0; step > 0 && at < sound.size(); at += step) {
      const size_t end = std::min(sound.size(), at + step);
      char label[32];
      std::snprintf(label, sizeof label, "  %.0f-%.0f s", at / 2.0 / kRate, end / 2.0 / kRate);
      PrintRow(label, v6::gen::MeasureLoudness({sound.begin() + at, sound.begin() + end}, kRate));
    }
  }
  return failures ? 1 : 0;
}

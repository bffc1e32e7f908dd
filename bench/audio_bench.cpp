// The cost of the audio thread: mixing the four sound slots and rendering the music, per
// block of the sound device. "audio_s_per_s" is seconds of sound made per second of CPU;
// its inverse is the share of one core the audio thread needs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "audio/sound_slots.h"
#include "platform/midi_player.h"
#include "platform/mixer.h"
#include "platform/wave_file.h"

namespace {

constexpr int kRate = 44100;
constexpr int kBlock = 512;

void CountAudio(benchmark::State& state) {
  state.counters["audio_s_per_s"] = benchmark::Counter(
      double(kBlock) / kRate * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_MixFourBusySlots(benchmark::State& state) {
  v6::Mixer mixer(kRate, v6::kMixerChannels);
  v6::PcmWave wave;
  for (int i = 0; i < kRate; ++i) {
    const int16_t v = int16_t(8000 * std::sin(i * 0.03));
    wave.samples.push_back(v);
    wave.samples.push_back(v);
  }
  // Each slot repeats its one-second wave far longer than the benchmark runs.
  for (int ch = 0; ch < 4; ++ch) {
    mixer.PlayWave(ch, mixer.OpenWave(wave), v6::Mixer::PlayMode::Queue, 1 << 30);
  }
  std::vector<float> out(2 * kBlock);
  for (auto _ : state) {
    std::fill(out.begin(), out.end(), 0.0f);
    mixer.Mix(out.data(), kBlock);
    benchmark::DoNotOptimize(out.data());
  }
  CountAudio(state);
}
BENCHMARK(BM_MixFourBusySlots);

// The game's own pieces, from the build's data folder: the audio thread's share, playing the
// piece from the buffer the music thread rendered ahead.
void BM_RenderMusic(benchmark::State& state, const char* piece) {
  const std::string path = std::string(V6_BUILD_DIR) + "/dat/" + piece;
  const std::string font = v6::FindGeneralMidiSoundFont();
  if (font.empty() || !std::filesystem::exists(path)) {
    state.SkipWithError("no soundfont or no built music");
    return;
  }
  v6::MidiPlayer midi(kRate);
  midi.LoadSoundFontAsync(font);
  midi.WaitUntilReady();
  midi.SmfSetDevice(v6::MidiPlayer::kDefaultDevice, 0);
  midi.SmfLoadFile(path, 0);
  midi.SmfPlay(v6::MidiPlayer::kRepeat, 0, 0);
  midi.WaitUntilRendered();
  std::vector<float> out(2 * kBlock);
  for (auto _ : state) {
    std::fill(out.begin(), out.end(), 0.0f);
    midi.Render(out.data(), kBlock);
    benchmark::DoNotOptimize(out.data());
  }
  CountAudio(state);
}
BENCHMARK_CAPTURE(BM_RenderMusic, teon, "teon.mid")->MinTime(3.0);
BENCHMARK_CAPTURE(BM_RenderMusic, cats, "cats.mid")->MinTime(3.0);
BENCHMARK_CAPTURE(BM_RenderMusic, stage1, "1.mid")->MinTime(3.0);

// The music thread's share: rendering a whole piece ahead, once, from the request to the last
// frame of its repeat (a new synthesizer, the piece's instruments read, the render). Wall
// time, the music thread working alone; "music_s_per_s" is seconds of the piece per second.
void BM_RenderPieceAhead(benchmark::State& state, const char* piece) {
  const std::string path = std::string(V6_BUILD_DIR) + "/dat/" + piece;
  const std::string font = v6::FindGeneralMidiSoundFont();
  std::vector<uint8_t> bytes;
  if (font.empty() || !v6::ReadSoundFile(path, &bytes)) {
    state.SkipWithError("no soundfont or no built music");
    return;
  }
  const double seconds = double(v6::PieceFrames(*v6::ReadPiece(bytes, kRate))) / kRate;
  v6::MidiPlayer midi(kRate);
  midi.LoadSoundFontAsync(font);
  midi.WaitUntilReady();
  midi.SmfSetDevice(v6::MidiPlayer::kDefaultDevice, 0);
  for (auto _ : state) {
    midi.SmfLoadFile(path, 0);
    midi.SmfPlay(v6::MidiPlayer::kRepeat, 0, 0);
    midi.WaitUntilRendered();
  }
  state.counters["music_s_per_s"] =
      benchmark::Counter(seconds * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_RenderPieceAhead, teon, "teon.mid")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderPieceAhead, stage1, "1.mid")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderPieceAhead, end, "end.mid")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

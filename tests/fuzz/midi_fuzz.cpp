// Fuzzes the check a MIDI file passes before the music player takes it. A file the check
// accepts is then played the way the game plays music (repeating, timed by the rendered
// samples) through FluidSynth for a bounded stretch: the check exists so that no accepted
// file sends the player into a render that never returns, which the fuzzer's time limit
// catches. No soundfont is loaded, so the notes are silent but every event is processed.
#include <fluidsynth.h>

#include <cstdlib>
#include <vector>

#include "platform/midi_player.h"

namespace {

constexpr int kRate = 44100;
constexpr int kBlockFrames = 1024;
constexpr int kBlocks = 24;  // about half a second of music

void QuietLog(int, const char*, void*) {}

struct Synth {
  fluid_settings_t* settings;
  fluid_synth_t* synth;
  Synth() {
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) {
      fluid_set_log_function(level, QuietLog, nullptr);
    }
    settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", kRate);
    fluid_settings_setstr(settings, "player.timing-source", "sample");
    fluid_settings_setint(settings, "synth.lock-memory", 0);
    synth = new_fluid_synth(settings);
    if (!synth) std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int64_t ticks = v6::MeasureSmf({data, size});
  if (ticks < -1) std::abort();
  if (ticks < 0) return 0;

  static Synth s;
  fluid_synth_system_reset(s.synth);
  fluid_player_t* player = new_fluid_player(s.synth);
  if (!player) std::abort();
  if (fluid_player_add_mem(player, data, size) == FLUID_OK) {
    fluid_player_set_loop(player, -1);
    fluid_player_play(player);
    std::vector<float> left(kBlockFrames), right(kBlockFrames);
    for (int i = 0; i < kBlocks; ++i) {
      fluid_synth_write_float(s.synth, kBlockFrames, left.data(), 0, 1, right.data(), 0, 1);
    }
    fluid_player_stop(player);
  }
  delete_fluid_player(player);
  return 0;
}

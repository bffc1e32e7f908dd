// The game's four sound slots and its music stream on a wave mixer and a MIDI player: the
// five calls the game makes, with the start-up and shut-down steps that open and free them.
#pragma once

#include <array>
#include <string>

#include "audio/sound.h"
#include "platform/midi_player.h"
#include "platform/mixer.h"

namespace v6 {

// The mixer's channel setting of the main window: bit i opens channel i, so 31 opens 0 to 4.
constexpr uint32_t kMixerChannels = 31;

class SoundSlots final : public Sound {
 public:
  // `dat_dir` is the folder that holds the waves and pieces; the mixer and the player are
  // used, not owned, and must outlive the slots' last call.
  SoundSlots(std::string dat_dir, Mixer& mixer, MidiPlayer& midi);
  // The wave every slot holds from the start.
  static constexpr char kStartWave[] = "1.wav";

  void OpenWaves() override;
  void SetMidiDevice() override;
  void PlaySound(int slot, const std::string& name) override;
  void PlayMusic(const std::string& name) override;
  void FreeMidi() override;
  void FreeWaves() override;

  // The wave handle slot 1..4 holds (0 = none); 0 is the spare.
  int handle(int slot) const { return handles_[slot]; }

 private:
  std::string Path(const std::string& name) const;

  std::string dat_dir_;
  Mixer& mixer_;
  MidiPlayer& midi_;
  std::array<int, 5> handles_{};  // [0] the spare, [1..4] the slots
};

}  // namespace v6

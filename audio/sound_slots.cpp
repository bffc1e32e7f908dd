// Sound slots and music: each slot opens its file anew for every play and queues it on its
// own mixer channel; the wave it held before is handed back to the mixer, which frees it once
// it has played. Music is one piece at a time, replaced by each load and play.
#include "audio/sound_slots.h"

#include <utility>

namespace v6 {

SoundSlots::SoundSlots(std::string dat_dir, Mixer& mixer, MidiPlayer& midi)
    : dat_dir_(std::move(dat_dir)), mixer_(mixer), midi_(midi) {}

std::string SoundSlots::Path(const std::string& name) const {
  if (dat_dir_.empty()) return name;
  return dat_dir_.back() == '/' ? dat_dir_ + name : dat_dir_ + "/" + name;
}

void SoundSlots::OpenWaves() {
  // Slots 1 to 4 and then the spare, all from 1.wav; the first failure ends the group.
  for (int i : {1, 2, 3, 4, 0}) {
    const int h = mixer_.OpenWaveFile(Path(kStartWave));
    if (h == 0) return;
    handles_[i] = h;
  }
}

void SoundSlots::SetMidiDevice() { midi_.SmfSetDevice(MidiPlayer::kDefaultDevice, 0); }

void SoundSlots::PlaySound(int slot, const std::string& name) {
  if (slot < 1 || slot > 4) return;
  const int h = mixer_.OpenWaveFile(Path(name));
  if (h == 0) return;  // the slot keeps the handle it had
  if (handles_[slot] != 0) mixer_.FreeWaveWhenDone(handles_[slot]);
  handles_[slot] = h;
  mixer_.PlayWave(slot - 1, h, Mixer::PlayMode::Queue, 0);
}

void SoundSlots::PlayMusic(const std::string& name) {
  if (name == "not" || name.empty()) {
    midi_.SmfStop();
    return;
  }
  // The library's results are not looked at: a load it refuses stops the piece that played
  // and leaves nothing to play.
  midi_.SmfLoadFile(Path(name), 0);
  midi_.SmfPlay(MidiPlayer::kRepeat, 0, 0);
}

void SoundSlots::FreeMidi() { midi_.SmfFree(); }

void SoundSlots::FreeWaves() {
  // The spare, then slots 4, 3, 2 and 1; the waves handed back earlier go with the mixer.
  for (int i : {0, 4, 3, 2, 1}) {
    if (handles_[i] != 0) mixer_.FreeWave(handles_[i]);
    handles_[i] = 0;
  }
  mixer_.FreeAllWaves();
}

}  // namespace v6

// The one seam through which the game asks for sound: four effect slots and one music
// stream, plus the start-up and shut-down steps that open and free them.
#pragma once

#include <string>

namespace v6 {

class Sound {
 public:
  virtual ~Sound() = default;
  // Start-up: open dat/1.wav five times (slots 1..4 and the spare); the first failure
  // ends the group silently.
  virtual void OpenWaves() {}
  // Start-up: select the MIDI output device (SmfSetDevice(-1, 0)).
  virtual void SetMidiDevice() {}
  // Open dat/<name> as a wave and queue it on slot 1..4 (mixer channel slot - 1).
  virtual void PlaySound(int slot, const std::string& name) = 0;
  // "not" (exact) or "" stops the music; any other name loads dat/<name> and plays it.
  virtual void PlayMusic(const std::string& name) = 0;
  // Shut-down: release the MIDI player, then free the five waves (spare first, slot 1 last).
  virtual void FreeMidi() {}
  virtual void FreeWaves() {}
  // The player's volumes, 0 (silent) to 100 (as made), for the music and for the effects:
  // the window's, which the game itself never sets.
  virtual void SetVolumes(int /*music*/, int /*effects*/) {}
};

// No sound at all: what a machine without a sound device gets.
class SilentSound final : public Sound {
 public:
  void PlaySound(int, const std::string&) override {}
  void PlayMusic(const std::string&) override {}
};

}  // namespace v6

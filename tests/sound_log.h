// A world's sounds and music written down in order, for tests that check what a rule plays:
// "slot name" for a sound, "music name" for a piece or "music not" for silence.
#pragma once

#include <string>
#include <vector>

#include "audio/sound.h"

namespace v6test {

struct SoundLog final : v6::Sound {
  std::vector<std::string> played;
  void PlaySound(int slot, const std::string& name) override {
    played.push_back(std::to_string(slot) + " " + name);
  }
  void PlayMusic(const std::string& name) override { played.push_back("music " + name); }
};

}  // namespace v6test

// The sound of the real window: the wave mixer and the MIDI player on the sound device.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "audio/sound.h"

namespace v6 {

// Opens the sound device. With no device the game runs silent. `audio_out`, when not
// empty, names a WAV file that receives everything that is mixed. When nothing will be
// heard (no device, only the silent stand-in driver), `notice` receives one line saying so.
std::unique_ptr<Sound> MakeDeviceSound(const std::string& dat_dir, const std::string& audio_out,
                                       std::string* notice = nullptr);

// The soundfont the music plays with: $V6_SOUNDFONT when it is set (empty: none, which
// tests use to run without one), else the system's General MIDI soundfont; "" for none.
std::string ChooseSoundFont();

// The rate the device sound mixes at, and the waves its start-up opens (the slots' first
// wave), for decoding them ahead (platform/early_files.h).
constexpr int kDeviceSoundRate = 44100;
std::vector<std::string> DeviceSoundStartWaves(const std::string& dat_dir);

}  // namespace v6

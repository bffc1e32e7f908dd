// The sound of the real window: the wave mixer and the MIDI player on the sound device.
#pragma once

#include <memory>
#include <string>

#include "audio/sound.h"

namespace v6 {

// Opens the sound device. With no device the game runs silent. `audio_out`, when not
// empty, names a WAV file that receives everything that is mixed.
std::unique_ptr<Sound> MakeDeviceSound(const std::string& dat_dir, const std::string& audio_out);

}  // namespace v6

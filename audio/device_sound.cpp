// Until the mixer and the MIDI player exist, the real window runs silent.
#include "audio/device_sound.h"

namespace v6 {

std::unique_ptr<Sound> MakeDeviceSound(const std::string&, const std::string&) {
  return std::make_unique<SilentSound>();
}

}  // namespace v6

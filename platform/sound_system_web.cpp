// The sound system in a web page: the browser's Web Audio, always there, and no ALSA.
#include "platform/sound_system.h"

namespace v6 {

void QuietAlsa() {}
bool MayHaveSound() { return true; }

}  // namespace v6

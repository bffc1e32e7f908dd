// The sound system on Windows: its audio services are always there to ask, and there is no
// ALSA to quiet.
#include "platform/sound_system.h"

namespace v6 {

void QuietAlsa() {}
bool MayHaveSound() { return true; }

}  // namespace v6

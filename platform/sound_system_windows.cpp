// The sound system on Windows: its audio services are always there to ask, and there is no
// ALSA to quiet.
#include "platform/sound_server.h"
#include "platform/sound_system.h"

namespace v6 {

void QuietAlsa() {}
bool MayHaveSound() { return true; }

// No sound server of the game's own here: the sound goes through SDL.
std::unique_ptr<ServerOutput> OpenServerOutput(int, ServerOutput::FillFn) { return nullptr; }

}  // namespace v6

// What the sound device asks of the system before it opens, one file a system
// (sound_system_*.cpp).
#pragma once

namespace v6 {

// On a machine without a sound card the ALSA library prints its own complaints while SDL
// probes it; the game is to run silent without a word, so its error printer is replaced.
void QuietAlsa();

// Whether the machine may have anything to play on: a driver asked for by name, a sound
// card's device, or a sound server's socket. Without any, starting the default driver only
// to find no device costs a tenth of a second in shutting it down again.
bool MayHaveSound();

}  // namespace v6

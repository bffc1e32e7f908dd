// The sound system on a Linux desktop: ALSA's own complaints silenced, and whether the machine
// has anything to play on at all.
#include <SDL.h>
#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "platform/sound_system.h"

namespace v6 {
namespace {

void QuietAlsaHandler(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void QuietAlsa() {
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  static void* const lib = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
  if (!lib) return;
  if (auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler"))) {
    set(&QuietAlsaHandler);
  }
}

// Whether the machine may have anything to play on: a driver asked for by name, a sound
// card's device, or a sound server's socket. Without any, starting the default driver only
// to find no device costs a tenth of a second in shutting it down again.
bool MayHaveSound() {
  if (SDL_getenv("SDL_AUDIODRIVER") || SDL_getenv("PULSE_SERVER")) return true;
  std::error_code ec;
  for (const char* device : {"/dev/snd", "/dev/dsp", "/run/pulse/native"}) {
    if (std::filesystem::exists(device, ec)) return true;
  }
  if (const char* runtime = SDL_getenv("XDG_RUNTIME_DIR")) {
    for (const char* socket : {"/pulse/native", "/pipewire-0"}) {
      if (std::filesystem::exists(std::string(runtime) + socket, ec)) return true;
    }
  }
  return false;
}

}  // namespace v6

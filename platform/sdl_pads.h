// SDL's game-controller events as the pad events the game's pad keys read (platform/gamepad.h).
#pragma once

#include <SDL.h>

#include "platform/gamepad.h"

namespace v6 {

// The pad event an SDL event stands for; Kind::None for events that are not a pad's
// buttons, axes or removal.
PadEvent PadEventOf(const SDL_Event& ev);

}  // namespace v6

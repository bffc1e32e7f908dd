// The effect list's one entry point: every rule that shows an explosion, a spark, a barrier
// or a text adds it here; the list's step and the kinds' pictures are in sim/effects.h.
#pragma once

#include <cstdint>
#include <string>

#include "sim/world.h"

namespace v6 {

// A new entry of `kind` at (x, y) over the oldest one, live or not.
void AddEffect(World& w, int32_t x, int32_t y, int32_t kind, const std::string& text);

}  // namespace v6

// The six power-up items: their entry, fall, drawing and collection.
#pragma once

#include "sim/world.h"

namespace v6 {

void StepItems(World& w);

}  // namespace v6

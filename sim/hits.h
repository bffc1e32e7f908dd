// An enemy's hits: the cat's shouts and shots, contact with the cat and the field bounds,
// tested after its script and drawing.
#pragma once

#include "sim/world.h"

namespace v6 {

void TestEnemyHits(World& w, te& enemy);

}  // namespace v6

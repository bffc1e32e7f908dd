// Score, combo, experience and level. Not built yet: the entry points keep their place in
// the barrier's strike and the bomb key.
#include "sim/score.h"

namespace v6 {

void AddScore(World&, int32_t, int32_t, int32_t) {}
void LevelUp(World&) {}
void UseBomb(World&) {}

}  // namespace v6

// The enemy bullets. Not built yet: the entry points keep their place in the frame step.
#include "sim/bullets.h"

namespace v6 {

void SpawnBullet(World&, int32_t, int32_t, int32_t, int32_t, int32_t) {}
void StepBullets(World&) {}

}  // namespace v6

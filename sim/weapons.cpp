// The cat's weapons. The volleys, auto-fire and the flight of shots are not built yet:
// these entry points keep their place in the key handlers and the frame step.
#include "sim/weapons.h"

namespace v6 {

void FireShot(World&) {}
void FireShout(World&) {}
void HeldKeyFire(World&) {}
void StepShotsAndShouts(World&) {}

}  // namespace v6

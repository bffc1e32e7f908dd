// The bosses' scripts. Not built yet: a boss enters, is drawn and waits where it spawned.
#include "sim/bosses.h"

namespace v6 {

void StepBoss(World&, te&) {}

}  // namespace v6

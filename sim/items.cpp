// The six power-up items. Not built yet: the step keeps its place in the frame.
#include "sim/items.h"

namespace v6 {

void StepItems(World&) {}

}  // namespace v6

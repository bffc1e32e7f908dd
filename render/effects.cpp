// The effect list. Its kinds are not built yet: these entry points keep their place in
// the run start, the key handlers and the frame step.
#include "render/effects.h"

namespace v6 {

void AddEffect(World&, int32_t, int32_t, int32_t, const std::string&) {}
void StepEffects(World&) {}

}  // namespace v6

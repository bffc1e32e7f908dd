// An enemy's hits. Not built yet: the enemy loop calls the entry point in its place, after
// the enemy's script and drawing.
#include "sim/hits.h"

namespace v6 {

void TestEnemyHits(World&, te&) {}

}  // namespace v6

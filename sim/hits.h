// An enemy's hits: the cat's shouts and shots, contact with the cat and the field bounds,
// tested after its script and drawing.
#pragma once

#include <array>
#include <cstdint>

#include "sim/world.h"

namespace v6 {

// The shots and shouts tests walk this many slots of each pool.
constexpr int kHitSlots = 100;

// The slots (of the first kHitSlots, in order) whose shout or shot can hit anything: a shout in
// its first frame, a shot in flight. Nothing in the enemy loop fires a shot or a shout, so
// the list taken before it holds every slot that can hit an enemy of that loop; a shout that
// hits on the way is still in it, and fails its own test.
struct HitSlots {
  std::array<uint8_t, kHitSlots> slots;
  int count = 0;
};
HitSlots LiveHitSlots(const World& w);

void TestEnemyHits(World& w, te& enemy, const HitSlots& live);
inline void TestEnemyHits(World& w, te& enemy) { TestEnemyHits(w, enemy, LiveHitSlots(w)); }

}  // namespace v6

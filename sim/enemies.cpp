// The enemy loop: for each of the 50 slots in order, the script, the bottom edge, the
// sprite and the hit tests; and the two aiming rules the scripts share.
#include "sim/enemies.h"

#include "sim/hits.h"

namespace v6 {
namespace {

// The sprite numbered by the enemy's kind, its corner at (x - size, y - size): ORed in
// whole when the corner lies inside the field, otherwise copied with black left out.
void DrawEnemy(World& w, const te& e) {
  if (e.kind < 0 || e.kind >= kSpriteSlots) return;
  const Picture& sprite = w.sprites[e.kind];
  const int32_t left = e.x - e.size, top = e.y - e.size;
  if (left >= 0 && top >= 0) {
    w.cg.OrCopy(left, top, sprite.bitmap);
  } else {
    w.cg.Draw(left, top, sprite);
  }
}

}  // namespace

void StepEnemies(World& w) {
  // Taken when the first enemy is met: most frames of a stage's quiet stretches have none.
  HitSlots live;
  bool listed = false;
  for (int i = 0; i < kEnemySlots; ++i) {
    te& e = w.enemies[i];
    if (e.age == 0) continue;
    if (!listed) live = LiveHitSlots(w), listed = true;
    RunEnemyScript(w, e);
    if (e.y > 450) e.age = 0;  // gone below the field; still drawn this frame
    DrawEnemy(w, e);
    TestEnemyHits(w, e, live);
  }
}

int32_t BandAim(World& w, te& e) {
  const int32_t cat = w.my.x;
  int32_t angle = 85 + w.R(11);
  // Each test that holds replaces the angle; the last one wins.
  if (cat > e.x + 30) angle = 80;
  if (cat < e.x - 30) angle = 100;
  if (cat > e.x + 70) angle = 60;
  if (cat < e.x - 70) angle = 120;
  if (cat > e.x + 110) angle = 45;
  if (cat < e.x - 110) angle = 135;
  e.e = angle;
  return angle;
}

int32_t PixelAim(World& w, te& e, int32_t base) {
  const tmy& my = w.my;
  int32_t angle = base;
  if (e.x < my.x) angle = 90 - (my.x - e.x);
  if (e.x > my.x) angle = 90 + (e.x - my.x);
  if (my.y > e.y) {
    if (angle < 0) angle = 30;
    if (angle > 180) angle = 180;
  }
  e.e = angle;
  return angle;
}

}  // namespace v6

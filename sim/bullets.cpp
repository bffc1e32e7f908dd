// The enemy bullets: the ring search and each kind's set-up, the sixteen kinds' motion and
// drawing as a table of named functions, and the end of every turn (field bounds, then the
// hit on the cat).
#include "sim/bullets.h"

#include <cstdint>

#include "sim/draw_kit.h"
#include "sim/effect_list.h"
#include "sim/frame.h"
#include "sim/ring.h"
#include "sim/wrap.h"

namespace v6 {
namespace {

// What a kind sets up at spawn besides the common fields.
enum class Setup : int8_t {
  None,       // nothing, not even the size (kind 4 is never fired)
  Jitter,     // the start moves up to 5 pixels in x, then in y
  TowardCat,  // drifts 3 a frame toward the side the cat is on
  Alternate,  // drifts 2 a frame, left from even slots and right from odd ones
  Origin,     // a path from the spawn point
  Stair,      // a staircase leading away from the field's middle
  Seek,       // a path from the spawn point steering toward where the cat is now
};

// One run of the staircase: up to and including age `last`, the pellet moves `dx` times
// its vx sideways and `dy` times 10 downwards each frame.
struct StairRun {
  int32_t last;
  int8_t dx, dy;
};
constexpr StairRun kStairs[] = {
    {10, 0, +1}, {20, +1, 0}, {30, 0, +1}, {40, +1, 0}, {50, 0, +1},
    {60, -1, 0}, {70, 0, -1}, {80, +1, 0}, {81, +1, 0},  // at 81 the staircase starts over
};

// The colour of a SeekingLance's bright core by the height it has reached (inclusive
// ranges); above and below them the core keeps the pen colour it had.
constexpr ColourRow kHeightColours[] = {
    {0, 50, 0xFF8000},    {51, 100, 0xFFFF00},  {101, 150, 0x00FF00}, {151, 180, 0x00FFDF},
    {181, 200, 0x00BFFF}, {201, 250, 0x0492FB}, {251, 280, 0x021CFD}, {281, 310, 0x9300FF},
    {311, 340, 0xFD02D1}, {341, 360, 0xFF0080}, {361, 370, 0xFF8000}, {371, 380, 0xFFF900},
    {381, 390, 0x66FF00}, {391, 400, 0x02FDAB},
};

constexpr PenBrush kCore[2] = {{0x00FF00, 0xF0FCDC}, {0x40D500, 0x5CFF17}};
constexpr PenBrush kGlow[2] = {{0x00390D, 0x006416}, {0x004810, 0x007B1C}};

// One flicker draw between the two pen-and-brush pairs.
void SetColours(World& w, Canvas& c, const PenBrush (&pair)[2]) {
  SetPenBrush(c, Flicker(w, pair[0], pair[1]));
}

// A disc around a bullet's position.
void Disc(Canvas& c, const te& b, int32_t r) { Disc(c, Spot{b.x, b.y}, r); }

// How far a bullet on a path has come: its age times its speed.
int32_t Travelled(const te& b) { return Mul32(b.age, b.e); }

// The point at distance `dist` along the bullet's direction from its path origin, with the
// game's 3.1415 for pi; it becomes the bullet's position.
void PathPoint(te& b, int32_t dist) {
  const Spot p = PointAt(b.vx, b.a, b.d, dist);
  b.x = p.x;
  b.y = p.y;
}

// A line along the path from distance `from` to distance `to`; the bullet ends at `to`. In a
// frame nobody sees only that end counts: the start's point and the pen's move to it are
// both overwritten.
void Segment(Canvas& c, te& b, int32_t from, int32_t to) {
  if (!c.Blind()) {
    PathPoint(b, from);
    c.MoveTo(b.x, b.y);
  }
  PathPoint(b, to);
  c.LineTo(b.x, b.y);
}

// A line of a pen's width and colour along the path; the pen goes back to width 1, as every
// kind leaves it.
void Stroke(Canvas& c, te& b, int width, Colour colour, int32_t from, int32_t to) {
  c.SetPenWidth(width);
  c.SetPenColour(colour);
  Segment(c, b, from, to);
  c.SetPenWidth(1);
}

// The same line with both ends shaken sideways by up to 3 pixels.
void ShakenSegment(World& w, Canvas& c, te& b, int32_t from, int32_t to) {
  if (c.Blind()) {
    w.R(7);  // the start's shake is drawn all the same
  } else {
    PathPoint(b, from);
    b.x = Add32(b.x, w.R(7) - 3);
    c.MoveTo(b.x, b.y);
  }
  PathPoint(b, to);
  b.x = Add32(b.x, w.R(7) - 3);
  c.LineTo(b.x, b.y);
}

// Distances along the path on either side of the bullet's centre distance.
int32_t Less(int32_t centre, int32_t by) { return Sub32(centre, by); }
int32_t More(int32_t centre, int32_t by) { return Add32(centre, by); }

// The shimmering beam of kinds 7 and 16: a wide shaken body with a straight bright core.
void DrawBeam(World& w, te& b, int32_t ts) {
  Canvas& c = w.bak2;
  const int32_t L = 10 * b.size;
  c.SetPenWidth(6);
  c.SetPenColour(Flicker(w, 0x7AF30C, 0xFFFF00));
  ShakenSegment(w, c, b, Less(ts, L + 1), More(ts, L + 1));
  Stroke(c, b, 4, Flicker(w, 0xA6FE01, 0xFFFFFF), Less(ts, L + 1), More(ts, L + 1));
}

// The steering of kinds 12 and 16 toward the point fixed at spawn (b, c), after which the
// path starts again from the leading end.
void Steer(te& b) {
  const int32_t tx = b.b, ty = b.c;
  if (b.x >= tx && b.y <= ty) b.d = Add32(b.d, 5);
  if (b.x <= tx && b.y <= ty) b.d = Sub32(b.d, 5);
  if (b.x > tx && b.y > ty) b.d = Add32(b.d, 5);
  if (b.x < tx && b.y > ty) b.d = Sub32(b.d, 5);
  b.vx = b.x;
  b.a = b.y;
}

// ---- The kinds' motion and drawing, one function a kind ----
//
// Kinds 0 to 3 and 8 draw with whatever pen width bak2 has; every other kind sets its widths
// and puts them back to 1 on each image it drew on.

void Pellet(World& w, te& b) {
  Canvas& c = w.bak2;
  const int32_t r = b.size;
  b.y = Add32(b.y, 5);
  c.SetPenColour(0x214800);
  c.SetBrushColour(0xAE5700);
  const int32_t g = r + w.R(r);
  c.Ellipse(Sub32(b.x, g), Sub32(b.y, g + 1), Add32(b.x, g), Add32(b.y, g - 1));
  SetColours(w, c, {{0x00FF00, 0xF0FCDC}, {0x01FE99, 0x5CFF17}});
  Disc(c, b, r);
}

// A pellet that falls `fall` a frame and drifts by its vx: a dark glow of `glow` times its
// size around a bright core of `core` plus a draw below its size.
void GlowPellet(World& w, te& b, int32_t fall, int32_t glow, int32_t core) {
  Canvas& c = w.bak2;
  const int32_t r = b.size;
  b.y = Add32(b.y, fall);
  b.x = Add32(b.x, b.vx);
  SetColours(w, c, kGlow);
  Disc(c, b, glow * r + w.R(r));
  SetColours(w, c, kCore);
  Disc(c, b, core + w.R(r));
}

void DriftPellet(World& w, te& b) { GlowPellet(w, b, 7, 1, 1); }

void SpreadPellet(World& w, te& b) { GlowPellet(w, b, 5, 2, b.size); }

void FastPellet(World& w, te& b) {
  b.y = Add32(b.y, 12);
  SetColours(w, w.bak2, kCore);
  Disc(w.bak2, b, b.size);
}

void Needle(World& w, te& b) {
  Canvas& c = w.bak2;
  const int32_t r = b.size, ts = Travelled(b);
  Stroke(c, b, 2, Flicker(w, 0x16652C, 0x1E8A3C), Less(ts, 2 * r + 1), Less(ts, r + 1));
  Stroke(c, b, 2, Flicker(w, 0x00FF00, 0x40D500), Less(ts, r + 1), More(ts, r + 1));
  b.age = Add32(b.age, 1);
}

void LongNeedle(World& w, te& b) {
  Canvas& c = w.bak2;
  const int32_t L = b.size + 3, ts = Travelled(b);
  Stroke(c, b, 2, Flicker(w, 0x16652C, 0x697B00), Less(ts, 3 * L + 1), Less(ts, L + 1));
  Stroke(c, b, 3, Flicker(w, 0xA6FE01, 0x79BA01), Less(ts, L + 1), More(ts, L + 1));
  b.age = Add32(b.age, 1);
}

void Beam(World& w, te& b) {
  DrawBeam(w, b, Travelled(b));
  b.age = Add32(b.age, 1);
}

void StairPellet(World& w, te& b) {
  b.age = Add32(b.age, 1);
  for (const StairRun& run : kStairs) {
    if (b.age > run.last) continue;
    b.x = Add32(b.x, Mul32(run.dx, b.vx));
    b.y = Add32(b.y, 10 * run.dy);
    if (run.last == 81) b.age = 1;
    break;
  }
  SetColours(w, w.bak2, kCore);
  Disc(w.bak2, b, b.size + w.R(5));
}

void Orb(World& w, te& b) {
  Canvas& c = w.bak2;
  const int32_t ts = Travelled(b);
  c.SetPenWidth(2 + w.R(4));
  SetColours(w, c, {{0x6060FF, 0x8484FF}, {0x8150DC, 0x6060FF}});
  PathPoint(b, ts);
  Disc(c, b, b.size);
  c.SetPenWidth(1);
  b.age = Add32(b.age, 1);
}

// Turns a degree a frame toward the cat while above it.
void HomingNeedle(World& w, te& b) {
  const int32_t r = b.size, ts = Travelled(b);
  Stroke(w.bak2, b, 3, Flicker(w, 0xA6FE01, 0xEEFFB3), Less(ts, r + 1), More(ts, r + 1));
  const tmy& my = w.my;
  if (b.x > my.x - 15 && b.y < my.y + 45) b.d = Add32(b.d, 1);
  if (b.x < my.x + 15 && b.y < my.y + 45) b.d = Sub32(b.d, 1);
  b.age = Add32(b.age, 1);
}

void BounceLance(World& w, te& b) {
  const int32_t L = 2 * b.size, ts = Travelled(b);
  Stroke(w.bak2, b, 4, Flicker(w, 0x801000, 0x804000), Less(ts, L + 4), More(ts, L + 4));
  Stroke(w.cg, b, 2, Flicker(w, 0x80FF80, 0x00FF00), Less(ts, L + 2), More(ts, L + 2));
  b.age = Add32(b.age, 1);
  // At a side wall a lance heading into it turns by 90 degrees and starts a new path
  // there; the angle is compared as stored, so only 90..180 and 0..90 exclusive turn.
  if (b.x < 0 && b.d > 90 && b.d < 180) {
    b.age = 1;
    b.vx = b.x, b.a = b.y;
    b.d -= 90;
  }
  if (b.x > 300 && b.d > 0 && b.d < 90) {
    b.age = 1;
    b.vx = b.x, b.a = b.y;
    b.d += 90;
  }
}

// Its bright core takes the colour of the height it has reached.
void SeekingLance(World& w, te& b) {
  const int32_t r = b.size, ts = Travelled(b);
  Stroke(w.bak2, b, 4, Flicker(w, 0x801000, 0x804000), Less(ts, r + 3), More(ts, r + 3));
  const Colour core = Lookup(kHeightColours, b.y).value_or(w.cg.PenColour());
  Stroke(w.cg, b, 2, core, Less(ts, r + 2), More(ts, r + 2));
  Steer(b);
}

void RedNeedle(World& w, te& b) {
  const int32_t r = b.size, ts = Travelled(b);
  Stroke(w.bak2, b, 2, Flicker(w, 0x000A80, 0x0000C6), Less(ts, 2 * r + 1), More(ts, 2 * r + 1));
  Stroke(w.cg, b, 2, Flicker(w, 0x71C6FF, 0x72B5FE), Less(ts, r + 1), More(ts, r + 1));
  b.age = Add32(b.age, 1);
}

// One pixel a frame faster each frame.
void AccelOrb(World& w, te& b) {
  Canvas& c = w.bak2;
  const int32_t dist = Travelled(b);
  c.SetPenWidth(2 + w.R(2));
  SetColours(w, c, {{0x600030, 0xFF97CB}, {0xFF0080, 0xFFBBDD}});
  b.e = Add32(b.e, 1);
  PathPoint(b, dist);
  Disc(c, b, 2 * b.size);
  c.SetPenWidth(1);
  b.age = Add32(b.age, 1);
}

// `age` is the distance travelled and `e` the speed, which shrinks by a fifth and one a
// frame down to 2.
void BrakeLance(World& w, te& b) {
  const int32_t r = b.size, t = b.age;
  Stroke(w.bak2, b, 4, Flicker(w, 0x801000, 0x804000), Less(t, r + 4), More(t, r + 4));
  Stroke(w.cg, b, 3, Flicker(w, 0x80FF80, 0x00FF00), Less(t, r + 2), More(t, r + 2));
  b.age = Add32(b.age, b.e);
  b.e = Sub32(b.e, Add32(Div32(b.e, 5), 1));
  if (b.e < 2) b.e = 2;
}

void SeekingBeam(World& w, te& b) {
  DrawBeam(w, b, Travelled(b));
  Steer(b);
}

// What a kind is: its size and set-up at spawn, and its motion and drawing each frame
// (none for kind 4, which is never fired).
struct BulletKind {
  int32_t size;
  Setup setup;
  void (*step)(World&, te&);
};

// Indexed by kind.
constexpr BulletKind kKinds[] = {
    {2, Setup::Jitter, Pellet},           // 0
    {3, Setup::TowardCat, DriftPellet},   // 1
    {3, Setup::Alternate, SpreadPellet},  // 2
    {2, Setup::Jitter, FastPellet},       // 3
    {0, Setup::None, nullptr},            // 4
    {3, Setup::Origin, Needle},           // 5
    {4, Setup::Origin, LongNeedle},       // 6
    {6, Setup::Origin, Beam},             // 7
    {4, Setup::Stair, StairPellet},       // 8
    {4, Setup::Origin, Orb},              // 9
    {2, Setup::Origin, HomingNeedle},     // 10
    {3, Setup::Origin, BounceLance},      // 11
    {3, Setup::Seek, SeekingLance},       // 12
    {3, Setup::Origin, RedNeedle},        // 13
    {3, Setup::Origin, AccelOrb},         // 14
    {1, Setup::Origin, BrakeLance},       // 15
    {3, Setup::Seek, SeekingBeam},        // 16
};
constexpr int32_t kKindCount = sizeof(kKinds) / sizeof(kKinds[0]);

// The kind's own motion and drawing; a kind outside the table has none.
void StepKind(World& w, te& b) {
  if (b.kind < 0 || b.kind >= kKindCount || kKinds[b.kind].step == nullptr) return;
  kKinds[b.kind].step(w, b);
}

// The end of every live bullet's turn: off the field it is freed; otherwise its leading
// point may hit a cat that can be hit.
void EndTurn(World& w, te& b) {
  if (b.y > 430 || b.y < -50 || b.x > 330 || b.x < -30) FreeBullet(w, b);
  tmy& my = w.my;
  if (b.age < 1 || my.guard != 1) return;
  // Compared in 64 bits, so that no position or size can overflow the box.
  const int64_t x = b.x, y = b.y, r = b.size;
  const bool touches = x - r < my.x + 5 && x + r > my.x - 5 && y - r < my.y + 5 && y + r > my.y - 5;
  if (!touches) return;
  FreeBullet(w, b);
  HitCat(w, 2);
}

// The first free slot met walking the ring from `from` (0..699): from it up to 699, then
// from 0 on; -1 when all 700 are busy. Two plain passes over the pool instead of a step of
// the ring position per slot: with the pool full every spawn of a volley looks at all 700.
int32_t FreeSlotFrom(const Pool& pool, int32_t from) {
  for (int32_t i = from; i < kBulletSlots; ++i) {
    if (pool[i].age == 0) return i;
  }
  for (int32_t i = 0; i < from; ++i) {
    if (pool[i].age == 0) return i;
  }
  return -1;
}

}  // namespace

void SpawnBullet(World& w, int32_t x, int32_t y, int32_t angle, int32_t speed, int32_t kind) {
  AdvanceRing(w.bullet_pos, kBulletSlots);
  // A full pool: the ring position stays one step on, its turn done, as after a search.
  if (w.live_bullets >= kBulletSlots) return;
  const int32_t slot = FreeSlotFrom(w.bullets, w.bullet_pos);
  if (slot < 0) {
    w.live_bullets = kBulletSlots;
    return;
  }
  w.bullet_pos = slot;
  te& b = w.bullets[slot];
  w.live_bullets += 1;

  b.age = 1;
  b.d = angle;
  b.e = speed;
  b.x = b.b = x;
  b.y = b.c = y;
  b.kind = kind;
  if (kind < 0 || kind >= kKindCount) return;
  const BulletKind& k = kKinds[kind];
  if (k.setup == Setup::None) return;
  b.size = k.size;
  switch (k.setup) {
    case Setup::Jitter:
      b.x = Add32(b.x, w.R(11) - 5);
      b.y = Add32(b.y, w.R(11) - 5);
      break;
    case Setup::TowardCat:
      b.vx = x < w.my.x ? 3 : -3;
      break;
    case Setup::Alternate:
      b.vx = w.bullet_pos % 2 == 0 ? -2 : 2;
      break;
    case Setup::Stair:
      b.vx = x > 149 ? -10 : 10;
      break;
    case Setup::Seek:
      b.b = w.my.x;
      b.c = w.my.y;
      [[fallthrough]];
    case Setup::Origin:
      b.vx = x;
      b.a = y;
      break;
    case Setup::None:
      break;
  }
}

void FreeBullet(World& w, te& b) {
  if (b.age != 0 && w.live_bullets > 0) w.live_bullets -= 1;
  b.age = 0;
}

void StepBullets(World& w) {
  int32_t live = 0;
  for (int32_t i = 0; i < kBulletSlots; ++i) {
    te& b = w.bullets[i];
    if (b.age == 0) continue;
    StepKind(w, b);
    EndTurn(w, b);
    live += b.age != 0;
  }
  w.live_bullets = live;
}

}  // namespace v6

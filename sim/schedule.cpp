// The stage schedule: the kinds' starting values, the ring of 50 enemy slots, the eight
// stages' tables, the field sweep and the ending's staff roll.
#include "sim/schedule.h"

#include <array>
#include <string>

#include "content/prose.h"
#include "sim/effect_list.h"
#include "sim/ring.h"

namespace v6 {
namespace {

// How a kind's sideways speed is set at spawn.
// clang-format off
enum class Vx : int8_t {
  Keep,      // not set: the slot keeps what it held
  BySide,    // +n left of the middle (x < 150), -n from the middle on
  TowardCat, // +n when x is left of the cat, -n otherwise
  Centre,    // +n left of the middle, -n right of it, 0 at exactly 150
};
// clang-format on

struct KindStart {
  int32_t hp = 0;
  int32_t size = 0;
  bool sturdy = false;
  bool boss = false;
  Vx vx = Vx::Keep;
  int32_t speed = 0;  // n of the vx rule
};

constexpr int32_t kKinds = 35;

// Indexed by kind; kinds 9, 10, 23 and 24 are items and never spawn (all zero).
constexpr std::array<KindStart, kKinds> kStarts = [] {
  std::array<KindStart, kKinds> t{};
  auto ordinary = [&](int kind, int32_t hp, int32_t size, bool sturdy, Vx vx, int32_t speed) {
    t[kind] = {hp, size, sturdy, false, vx, speed};
  };
  auto boss = [&](int kind, int32_t hp) { t[kind] = {hp, 30, false, true, Vx::Keep, 0}; };
  // clang-format off
  //      kind  hp     size  sturdy   vx               n
  ordinary(0,    2,     10,   false,   Vx::Keep,        0);
  ordinary(1,    2,     10,   false,   Vx::BySide,      4);
  ordinary(2,    2,     10,   false,   Vx::TowardCat,   2);
  boss(3, 80);
  boss(4, 150);
  boss(5, 300);
  ordinary(6,    3,     10,   false,   Vx::Keep,        0);
  ordinary(7,    10,    10,   false,   Vx::BySide,      4);
  boss(8, 400);
  ordinary(11,   18,    15,   true,    Vx::Centre,      2);
  ordinary(12,   20,    20,   false,   Vx::BySide,      2);
  boss(13, 500);
  boss(14, 600);
  ordinary(15,   2,     10,   false,   Vx::BySide,      4);
  ordinary(16,   6,     10,   false,   Vx::BySide,      4);
  ordinary(17,   4,     10,   false,   Vx::BySide,      4);
  ordinary(18,   5,     10,   false,   Vx::BySide,      4);
  ordinary(19,   10,    15,   true,    Vx::BySide,      2);
  ordinary(20,   2,     10,   false,   Vx::BySide,      2);
  ordinary(21,   10,    15,   false,   Vx::BySide,      2);
  ordinary(22,   6,     10,   false,   Vx::BySide,      2);
  ordinary(25,   16,    15,   true,    Vx::BySide,      1);
  ordinary(26,   6,     15,   false,   Vx::BySide,      1);
  ordinary(27,   9,     15,   true,    Vx::BySide,      1);
  ordinary(28,   11,    10,   true,    Vx::BySide,      1);
  ordinary(29,   10,    10,   false,   Vx::BySide,      2);
  ordinary(30,   1,     10,   false,   Vx::BySide,      1);
  ordinary(31,   20,    15,   true,    Vx::BySide,      2);
  boss(32, 1000);
  ordinary(33,   21,    15,   true,    Vx::BySide,      1);
  ordinary(34,   21,    15,   true,    Vx::BySide,      2);
  // clang-format on
  return t;
}();

// ---- The schedule tables ----

// Where a spawn's x comes from.
// clang-format off
enum class X : int8_t {
  At,        // the given x
  Random270, // 30 + R(270)
  Random200, // 100 + R(200)
  Frame,     // x = F
  MirrorF,   // x = 300 - F
};

struct Spawn {
  int8_t kind = -1;  // -1: no spawn
  X from = X::At;
  int16_t x = 0;
};

// What must hold, tested once in a frame the row covers.
enum class When : int8_t {
  Always,
  Clock,   // frame_tick mod n = r
  Chance,  // R(n) = 0
  FrameIs, // F = n
};

// What a row does besides its spawns, after them.
enum class Also : int8_t {
  Nothing,
  Sweep,     // the field sweep
  Text,      // a rising text
  Staff,     // staff credit line n (0..4) of the content
  Producer,  // the producer's credit line
  Hold,      // F is set back to 998
};

// clang-format on
struct Row {
  int16_t first, last;  // the range of F, inclusive
  When when = When::Always;
  int16_t n = 0, r = 0;
  std::array<Spawn, 5> spawns{};
  Also also = Also::Nothing;
  const char* text = "";  // Text: the text; Staff: unused (n is the line)
};

// Spawns as written in the tables: kind at a fixed x, or at a random or frame-made x.
constexpr Spawn S(int kind, int x) {
  return {static_cast<int8_t>(kind), X::At, static_cast<int16_t>(x)};
}
constexpr Spawn S(int kind, X from) { return {static_cast<int8_t>(kind), from, 0}; }
constexpr X R270 = X::Random270;
constexpr X R200 = X::Random200;

// A row's condition.
struct Cond {
  When when;
  int16_t n, r;
};
constexpr Cond kAlways{When::Always, 0, 0};
constexpr Cond Clock(int n, int r = 0) {
  return {When::Clock, static_cast<int16_t>(n), static_cast<int16_t>(r)};
}
constexpr Cond Chance(int n) { return {When::Chance, static_cast<int16_t>(n), 0}; }
constexpr Cond FrameIs(int f) { return {When::FrameIs, static_cast<int16_t>(f), 0}; }

constexpr Row R(int first, int last, Cond c, std::array<Spawn, 5> spawns) {
  return {static_cast<int16_t>(first), static_cast<int16_t>(last), c.when, c.n, c.r, spawns};
}
// A row of one frame that only adds a text, sweeps or holds (after any spawns it has).
constexpr Row Then(int f, Also also, std::array<Spawn, 5> spawns = {}, const char* text = "",
                   int16_t n = 0) {
  return {static_cast<int16_t>(f), static_cast<int16_t>(f), When::Always, n, 0, spawns, also, text};
}
constexpr Row Sweep(int f) { return Then(f, Also::Sweep); }
constexpr Row Text(int f, const char* text, std::array<Spawn, 5> spawns = {}) {
  return Then(f, Also::Text, spawns, text);
}
constexpr Row Staff(int f, int line) {
  return Then(f, Also::Staff, {}, "", static_cast<int16_t>(line));
}
constexpr Row Boss(int kind) { return R(999, 999, kAlways, {S(kind, 150)}); }

// clang-format off
constexpr Row kStage0[] = {
    R(0, 50,    Clock(10),     {S(0, R270)}),
    R(101, 170, Chance(10),    {S(6, R270)}),
    R(201, 300, Clock(20),     {S(15, 30)}),
    R(301, 400, Clock(20),     {S(15, 270)}),
    R(411, 500, Clock(3),      {S(1, 30), S(1, 270)}),
    R(511, 700, Clock(50),     {S(25, R270)}),
    R(701, 800, FrameIs(750),  {S(33, 100), S(33, 200)}),
    R(701, 800, Clock(50),     {S(25, R270)}),
    R(801, 900, Clock(50),     {S(22, 30), S(22, 270)}),
    Boss(3),
};

constexpr Row kStage1[] = {
    R(0, 50,    Chance(10),    {S(0, R270)}),
    R(51, 100,  Clock(60),     {S(26, 150)}),
    R(111, 300, Clock(50),     {S(26, R270)}),
    R(301, 400, Chance(20),    {S(20, R270)}),
    R(401, 500, Clock(40),     {S(16, 30)}),
    R(501, 600, Clock(40),     {S(16, 270)}),
    R(601, 800, Clock(10),     {S(2, 150)}),
    R(601, 800, FrameIs(700),  {S(34, 50), S(34, 250)}),
    R(801, 930, Clock(40),     {S(22, 30), S(22, 270)}),
    Boss(4),
};

constexpr Row kStage2[] = {
    R(0, 99,    Clock(5),      {S(0, R270)}),
    R(100, 250, Clock(50),     {S(27, X::Frame), S(27, X::MirrorF)}),
    R(251, 399, Clock(50),     {S(25, R270)}),
    R(401, 500, Clock(50),     {S(18, 100), S(18, 200), S(33, 150)}),
    R(501, 600, Clock(20),     {S(15, 50), S(15, 250)}),
    R(601, 700, Clock(20),     {S(2, 50), S(2, 100), S(2, 150), S(2, 200), S(2, 250)}),
    R(701, 900, Clock(10),     {S(17, 50), S(17, 250)}),
    R(701, 900, Chance(10),    {S(30, R270)}),
    Boss(5),
};

constexpr Row kStage3[] = {
    R(0, 50,    Chance(10),    {S(15, R270)}),
    R(51, 150,  Clock(20),     {S(20, 30), S(20, 270)}),
    R(151, 300, Clock(5),      {S(16, R270)}),
    R(301, 450, Clock(30),     {S(26, R270)}),
    R(301, 450, Clock(70),     {S(34, R270)}),
    R(451, 600, Clock(60),     {S(19, 30)}),
    R(451, 600, Clock(30),     {S(15, 250)}),
    R(651, 800, Clock(40),     {S(22, R270)}),
    R(801, 930, Clock(10),     {S(6, R270)}),
    Boss(8),
};

constexpr Row kStage4[] = {
    R(0, 150,   Clock(10),     {S(29, R270)}),
    R(151, 400, Clock(50),     {S(19, R270)}),
    R(401, 500, Clock(10),     {S(27, 50), S(27, 250)}),
    R(501, 600, Clock(5),      {S(6, 50), S(20, 100), S(20, 150), S(20, 200), S(6, 250)}),
    R(701, 760, Clock(50, 2),  {S(21, R200)}),
    R(761, 920, Clock(30),     {S(28, R200)}),
    Boss(13),
};

constexpr Row kStage5[] = {
    R(10, 110,  Clock(5),      {S(1, 50), S(1, 100), S(1, 150), S(1, 200), S(1, 250)}),
    R(111, 200, Clock(30),     {S(6, 50), S(6, 100), S(6, 150), S(6, 200), S(6, 250)}),
    R(211, 280, Clock(50, 11), {S(28, 150)}),
    R(291, 380, Clock(50),     {S(27, 50), S(27, 250)}),
    R(401, 460, Clock(50, 1),  {S(25, 50), S(25, 100), S(25, 150), S(25, 200), S(25, 250)}),
    R(501, 560, Clock(20),     {S(11, 50), S(11, 100), S(11, 150), S(11, 200), S(11, 250)}),
    R(601, 750, Clock(40),     {S(12, 50), S(12, 100), S(12, 150), S(12, 200), S(12, 250)}),
    R(751, 850, Clock(50, 1),  {S(27, 50), S(27, 250)}),
    R(851, 920, Clock(10),     {S(29, 50), S(29, 100), S(29, 150), S(29, 200), S(29, 250)}),
    Boss(14),
};

constexpr Row kStage6[] = {
    R(10, 110,  Clock(10),     {S(30, R270)}),
    R(151, 200, Clock(30),     {S(21, 50), S(21, 250)}),
    R(211, 270, Clock(60, 11), {S(31, 200)}),
    R(351, 380, Clock(50, 1),  {S(28, 50), S(33, 100), S(34, 150), S(28, 250)}),
    R(450, 460, Clock(50, 1),  {S(31, 100), S(31, 200)}),
    R(601, 750, Clock(10),     {S(30, 50), S(30, 100), S(30, 150), S(30, 200), S(30, 250)}),
    R(751, 800, Clock(50, 1),  {S(34, 50), S(34, 250), S(34, 100), S(34, 200)}),
    R(851, 900, Clock(40),     {S(28, 50), S(30, 100), S(30, 150), S(30, 200), S(28, 250)}),
    Sweep(950),
    Boss(32),
};

// The ending: a parade beside the staff roll and the cast list. Each text rises from
// (30, 400); the enemies of a cast line enter in the frame of their name, before it.
constexpr Row kStage7[] = {
    R(10, 99,   Clock(50),     {S(1, 10)}),
    Text(10, "STAFF"),
    Staff(50, 0),
    Sweep(100),
    R(101, 150, Clock(50),     {S(2, 50), S(2, 250)}),
    Staff(101, 1),
    Staff(150, 2),
    R(151, 200, Clock(50, 11), {S(34, 50), S(34, 250)}),
    Staff(200, 3),
    Sweep(201),
    R(202, 250, Clock(50, 2),  {S(33, 100), S(33, 200)}),
    Staff(250, 4),
    R(251, 300, Clock(50, 1),  {S(31, 100), S(31, 200)}),
    Text(300, "        and   ALL PLAYERS"),
    Sweep(301),
    R(302, 302, kAlways,       {S(28, 50), S(28, 250)}),
    Sweep(450),
    Text(451, "cast"),
    Text(500, "misozuke",                   {S(15, 50), S(15, 250)}),
    Text(550, "green child",                {S(26, 100), S(26, 200)}),
    Sweep(599),
    Text(600, "ryousangata hajimerobo kai", {S(33, 50), S(33, 250)}),
    Text(650, "bokan yulius",               {S(25, 130), S(25, 180)}),
    Sweep(699),
    Text(700, "mother computer",            {S(13, 150)}),
    Text(750, "black cats",                 {S(6, 50), S(6, 250)}),
    Sweep(799),
    Text(800, "last earth",                 {S(32, 150)}),
    Then(900, Also::Producer),
    Then(998, Also::Hold),
    Then(999, Also::Hold),
};
// clang-format on

struct StageTable {
  const Row* rows;
  int count;
};
template <std::size_t N>
constexpr StageTable Table(const Row (&rows)[N]) {
  return {rows, static_cast<int>(N)};
}
constexpr StageTable kStages[8] = {Table(kStage0), Table(kStage1), Table(kStage2), Table(kStage3),
                                   Table(kStage4), Table(kStage5), Table(kStage6), Table(kStage7)};

bool Holds(World& w, const Row& row) {
  switch (row.when) {
    case When::Always:
      return true;
    case When::Clock:
      return w.frame_tick % row.n == row.r;
    case When::Chance:
      return w.R(row.n) == 0;
    case When::FrameIs:
      return w.my.stage_frame == row.n;
  }
  return false;
}

// The x of a spawn; random ones are drawn here, as the spawn's argument.
int32_t SpawnX(World& w, const Spawn& s) {
  switch (s.from) {
    case X::At:
      return s.x;
    case X::Random270:
      return 30 + w.R(270);
    case X::Random200:
      return 100 + w.R(200);
    case X::Frame:
      return w.my.stage_frame;
    case X::MirrorF:
      return 300 - w.my.stage_frame;
  }
  return s.x;
}

void RunRow(World& w, const Row& row) {
  for (const Spawn& s : row.spawns) {
    if (s.kind < 0) break;
    SpawnEnemy(w, SpawnX(w, s), s.kind);
  }
  switch (row.also) {
    case Also::Nothing:
      break;
    case Also::Sweep:
      SweepField(w);
      break;
    case Also::Text:
      AddEffect(w, 30, 400, 4, row.text);
      break;
    case Also::Staff:
      AddEffect(w, 30, 400, 4, std::string(content::StaffCredit(row.n)));
      break;
    case Also::Producer:
      AddEffect(w, 30, 400, 4, std::string(content::ProducerLine()));
      break;
    case Also::Hold:
      w.my.stage_frame = 998;
      break;
  }
}

// Whether `kind` is one of the seven bosses.
bool IsBossKind(int32_t kind) { return kind >= 0 && kind < kKinds && kStarts[kind].boss; }

}  // namespace

void SpawnEnemy(World& w, int32_t x, int32_t kind) {
  AdvanceRing(w.enemy_pos, kEnemySlots);
  if (IsBossKind(kind)) {
    // A boss looks further along the ring for a free slot; with all 50 busy it takes the
    // slot where the search stopped, so the stage always gets its boss.
    for (int n = 0; n < kEnemySlots - 1 && w.enemies[w.enemy_pos].age != 0; ++n) {
      AdvanceRing(w.enemy_pos, kEnemySlots);
    }
  } else if (w.enemies[w.enemy_pos].age != 0) {
    return;  // dropped; the ring stays advanced
  }
  te& e = w.enemies[w.enemy_pos];
  e.age = 1;
  e.x = x;
  e.y = -30;
  e.kind = kind;
  e.sturdy = 0;
  e.boss = 0;
  if (kind < 0 || kind >= kKinds) return;
  const KindStart& k = kStarts[kind];
  if (k.hp == 0) return;  // an item's number: nothing more to set
  e.hp = k.hp;
  e.size = k.size;
  e.sturdy = k.sturdy ? 1 : 0;
  e.boss = k.boss ? 1 : 0;
  switch (k.vx) {
    case Vx::Keep:
      break;
    case Vx::BySide:
      e.vx = x < 150 ? k.speed : -k.speed;
      break;
    case Vx::TowardCat:
      e.vx = x < w.my.x ? k.speed : -k.speed;
      break;
    case Vx::Centre:
      e.vx = x < 150 ? k.speed : x > 150 ? -k.speed : 0;
      break;
  }
}

void SweepField(World& w) {
  for (int i = 0; i < kEnemySlots; ++i) {
    te& e = w.enemies[i];
    if (e.hp < 1) continue;
    e.hp = 0;
    e.age = 0;
    AddEffect(w, e.x, e.y, 2, "");
  }
}

void RunSchedule(World& w) {
  const int32_t stage = w.my.stage;
  if (stage < 0 || stage > 7) return;
  const StageTable& t = kStages[stage];
  for (int i = 0; i < t.count; ++i) {
    const Row& row = t.rows[i];
    // Read F afresh for each row: the ending's hold writes it.
    const int32_t f = w.my.stage_frame;
    if (f < row.first || f > row.last) continue;
    if (Holds(w, row)) RunRow(w, row);
  }
}

}  // namespace v6

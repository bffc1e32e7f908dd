// The heaviest frame of the cat's weapons, the effect list and the enemy bullets: 700 live
// bullets of every kind, 500 live effects with a barrier among them, and full shot and
// shout pools, stepped and drawn together with the field's clearing and merges; the same
// frame with 50 live enemies of the busiest kinds in mid-volley beside them; and each
// stage's busiest stretch of real play, frame by frame.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/image_io.h"
#include "render/effects.h"
#include "sim/effect_list.h"
#include "render/field.h"
#include "sim/bullets.h"
#include "sim/enemies.h"
#include "sim/frame.h"
#include "sim/schedule.h"
#include "sim/weapons.h"
#include "sim/world.h"

namespace {

using namespace v6;

// The generated sprites, as a run loads them: e0..e36 with black left out, the first cat's
// picture with its bottom-left colour left out. They are written into the build directory
// by the content step the benchmark depends on, so a missing one is a broken build.
void LoadSprite(Picture& slot, const std::string& name) {
  ImageResult r = LoadImageFile(std::string(V6_BUILD_DIR) + "/cg/" + name);
  if (!r.ok) {
    std::fprintf(stderr, "frame_bench: cannot read cg/%s: %s\n", name.c_str(), r.error.c_str());
    std::abort();
  }
  slot.bitmap = std::move(r.bitmap);
}
void LoadSprites(World& w) {
  for (int i = 0; i <= 36; ++i) {
    std::string name = "e";
    name += std::to_string(i);
    name += ".bmp";
    LoadSprite(w.sprites[i], name);
    w.sprites[i].SetTransparentFixed(0x000000);
  }
  LoadSprite(w.sprites[kCatSprite], "my.bmp");
  w.sprites[kCatSprite].SetTransparentAuto();
}

int32_t LiveCount(const Pool& pool, int slots) {
  int32_t n = 0;
  for (int i = 0; i < slots; ++i) n += pool[i].age != 0 ? 1 : 0;
  return n;
}

// The effect kinds a frame full of destruction holds: bursts, debris, sparkles, hit
// flashes and score texts by the hundred; the screen-wide kinds (shockwaves, the death
// burst) come one at a time in play.
constexpr int32_t kEveryKind[] = {2, 3, 4, 5, 9, 10, 11, 13, 14, 15, 16, 17, 18, 19, 20, 28, 29};
constexpr int32_t kMassKinds[] = {2, 3, 5, 9, 10};

// The busiest enemies, 50 of them, each at an age its script spends in its heaviest volley
// in the timed frame (and in the three frames before it): kind 33's clusters of 45, kind
// 21's ring of 36, the twin fans of 34 and the turret ring of 27 (18 each), the rows of nine
// of 31 and 25, the twin streams of 11 and the gatling's four. With the bullet pool full
// nearly every one of those some 980 bullets finds no free slot.
struct BusyKind {
  int32_t kind, count, first_age, age_step;
};
constexpr BusyKind kBusyKinds[] = {
    {33, 8, 105, 5},  // clusters: ages 101..150
    {21, 7, 35, 3},   // ring of 36: ages 31..60
    {34, 7, 180, 6},  // twin fans: ages 176..230
    {27, 6, 125, 5},  // ring of 18: ages 120..159
    {31, 6, 95, 4},   // sweeping row of nine: ages 91..120
    {25, 6, 45, 40},  // nine-way volley: every fifth age in the first half of each 40
    {11, 5, 5, 60},   // opening streams: the first 20 ages of each 60
    {12, 5, 50, 10},  // four pellets whenever the frame counter divides by 3 (it stays 0)
};
constexpr int kWarmUpFrames = 3;

// Spawns the busy enemies through the schedule's own entry, then puts each where it is in
// its volley: spread over the upper field, a few still crossing its top edge (those are
// drawn with their transparent colour left out, the rest ORed in whole).
void AddBusyEnemies(World& w) {
  int i = 0;
  for (const BusyKind& k : kBusyKinds) {
    for (int32_t n = 0; n < k.count; ++n, ++i) {
      SpawnEnemy(w, 30 + (i * 53) % 240, k.kind);
      te& e = w.enemies[w.enemy_pos];
      e.y = 5 + (i * 29) % 140;
      // The script raises the age before it acts: the timed frame sees first_age + n*step.
      e.age = k.first_age + n * k.age_step - (kWarmUpFrames + 1);
    }
  }
}

template <size_t N>
World WorstFrame(const int32_t (&effect_kinds)[N], bool with_enemies = false) {
  World w;
  w.rng.set_seed(2024);
  w.cg.SetSize(450, 600);
  w.cg2.SetSize(450, 600);
  w.bak.SetSize(300, 400);
  w.bak2.SetSize(300, 400);
  w.chosen_cat = 0;
  w.my.hp = 9, w.my.guard = 1, w.my.x = 20, w.my.y = 390, w.my.barrier = 13, w.my.speed = 6;
  w.my.shout_speed = 15, w.my.exp_step = 1000, w.my.level = 1000;
  // Every bullet kind, spread over the upper field, heading every way.
  constexpr int32_t kBulletKinds[] = {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  for (int i = 0; i < kBulletSlots; ++i) {
    const int32_t kind = kBulletKinds[i % 16];
    SpawnBullet(w, 20 + (i * 37) % 260, 20 + (i * 53) % 200, (i * 29) % 360, 2 + i % 5, kind);
  }
  // Every effect kind that lasts, a barrier in the middle of them (no stage zoom: it runs
  // once at a stage's start, alone).
  for (int i = 0; i < kEffectEntries - 1; ++i) {
    const int32_t kind = effect_kinds[i % N];
    AddEffect(w, 20 + (i * 41) % 260, 20 + (i * 67) % 360, kind, kind == 5 ? "12345pt" : "ショットUP");
  }
  AddEffect(w, 150, 200, 8, "");
  // Full pools of shots and shouts in flight.
  for (int i = 0; i < kShotSlots; ++i) {
    te& s = w.shots[i];
    s.age = 1 + i % 7, s.x = 10 + (i * 5) % 280, s.y = 100 + (i * 7) % 290, s.size = 1;
  }
  for (int i = 0; i < kShoutSlots; ++i) {
    te& s = w.shouts[i];
    s.age = 1, s.x = 10 + (i * 3) % 280, s.y = 100 + (i * 11) % 290, s.size = 3;
  }
  if (with_enemies) {
    LoadSprites(w);
    AddBusyEnemies(w);
  }
  // Let everything come to life for a few frames first.
  for (int f = 0; f < kWarmUpFrames; ++f) {
    StepShotsAndShouts(w);
    if (with_enemies) StepEnemies(w);
    StepEffects(w);
    StepBullets(w);
  }
  return w;
}

// The three steps in the frame's order, their drawing included, on layers just cleared as
// the frame leaves them; with the field, the clearing itself is timed too, and so are the
// merges and the enlarged copy after the steps. Each repetition times one frame from the
// same starting world, copied into the same memory, so the median over the repetitions is
// the median frame; the mean says how much the machine's other work (its cores are shared)
// added on top.
// With the enemies their loop runs in its place between the shots and the effects.
template <const auto& kKinds, bool kWithField, bool kWithEnemies = false>
void BM_WorstFrame(benchmark::State& state) {
  static const World start = WorstFrame(kKinds, kWithEnemies);
  static World w;
  w = start;
  if (!kWithField) ClearLayers(w);
  for (auto _ : state) {
    if (kWithField) ClearLayers(w);
    StepShotsAndShouts(w);
    if (kWithEnemies) StepEnemies(w);
    StepEffects(w);
    if (kWithField) MergeLayer(w, w.bak);
    StepBullets(w);
    if (kWithField) {
      MergeLayer(w, w.bak2);
      ShowField(w, w.cg2);
    }
    benchmark::DoNotOptimize(w.cg2.bitmap().Pixel(100, 100));
  }
  if (kWithEnemies) state.counters["enemies"] = LiveCount(w.enemies, kEnemySlots);
  state.counters["bullets"] = LiveCount(w.bullets, kBulletSlots);
}
#define V6_WORST_FRAME(kinds, with_field, with_enemies, name) \
  BENCHMARK(BM_WorstFrame<kinds, with_field, with_enemies>)   \
      ->Name(name)                                            \
      ->Unit(benchmark::kMillisecond)                         \
      ->Iterations(1)                                         \
      ->Repetitions(301)                                      \
      ->ReportAggregatesOnly(true)
V6_WORST_FRAME(kMassKinds, false, false, "WorstFrame/mass_destruction");
V6_WORST_FRAME(kEveryKind, false, false, "WorstFrame/every_effect_kind");
V6_WORST_FRAME(kMassKinds, true, false, "WorstFrame/mass_destruction/with_field");
V6_WORST_FRAME(kEveryKind, true, false, "WorstFrame/every_effect_kind/with_field");
V6_WORST_FRAME(kMassKinds, false, true, "WorstFrame/enemies/mass_destruction");
V6_WORST_FRAME(kEveryKind, false, true, "WorstFrame/enemies/every_effect_kind");
V6_WORST_FRAME(kMassKinds, true, true, "WorstFrame/enemies/mass_destruction/with_field");
V6_WORST_FRAME(kEveryKind, true, true, "WorstFrame/enemies/every_effect_kind/with_field");

}  // namespace

namespace {

// The same frame, one part at a time (with the busy enemies for their loop).
template <void (*Step)(v6::World&), bool kWithEnemies = false>
void BM_Part(benchmark::State& state) {
  const v6::World start = WorstFrame(kEveryKind, kWithEnemies);
  v6::World w = start;
  for (auto _ : state) {
    state.PauseTiming();
    w = start;
    state.ResumeTiming();
    Step(w);
  }
}
BENCHMARK(BM_Part<v6::StepShotsAndShouts>)->Name("ShotsAndShouts")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Part<v6::StepEffects>)->Name("Effects")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Part<v6::StepBullets>)->Name("Bullets")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Part<v6::StepEnemies, true>)->Name("Enemies")->Unit(benchmark::kMillisecond);
void ClearMergeShow(v6::World& w) {
  v6::ClearLayers(w);
  v6::MergeLayer(w, w.bak);
  v6::MergeLayer(w, w.bak2);
  v6::ShowField(w, w.cg2);
}
BENCHMARK(BM_Part<ClearMergeShow>)->Name("ClearMergeShow")->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The effect list full of one kind at a time, ages spread over the kind's life: which
// kinds are dear to draw.
void BM_EffectKind(benchmark::State& state) {
  using namespace v6;
  const auto kind = static_cast<int32_t>(state.range(0));
  World start;
  start.rng.set_seed(7);
  start.cg.SetSize(450, 600);
  start.bak.SetSize(300, 400);
  start.bak2.SetSize(300, 400);
  start.my.x = 150, start.my.y = 390;
  for (int i = 0; i < kEffectEntries; ++i) {
    AddEffect(start, 20 + (i * 41) % 260, 20 + (i * 67) % 360, kind, kind == 5 ? "12345pt" : "ショットUP");
    start.fx[start.fx_pos].age = 1 + i % 12;
  }
  World w = start;
  for (auto _ : state) {
    state.PauseTiming();
    w = start;
    state.ResumeTiming();
    StepEffects(w);
  }
}
BENCHMARK(BM_EffectKind)
    ->Name("EffectKind")
    ->ArgsProduct({{2, 3, 4, 5, 9, 10, 11, 13, 14, 15, 16, 17, 18, 19, 20, 28, 29}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// ---- Each stage's busiest stretch of play ----

using namespace v6;

// A run of the first cat (its roster's flight and weapon values, its sprite) from the start
// of `stage`: in play at (150, 300), where a run puts it, its energy spent so that the held
// shot key fires, and both fire keys held from the first frame.
World StageStart(int32_t stage) {
  World w;
  w.rng.set_seed(2024);
  w.cg.SetSize(450, 600);
  w.cg2.SetSize(450, 600);
  w.bak.SetSize(300, 400);
  w.bak2.SetSize(300, 400);
  StartStreaks(w);
  LoadSprites(w);
  w.chosen_cat = 0;
  tmy& my = w.my;
  my.hp = 3, my.energy = 0, my.energy_max = 5, my.exp_step = 10, my.bombs = 3;
  my.stability = 2, my.speed = 6, my.shout_speed = 15, my.combo_grace = 90;
  my.barrier = 1, my.score_rate = 1;
  my.guard = 1, my.x = 150, my.y = 300;
  my.stage = stage, my.stage_frame = 0;
  w.shot_key = 2, w.shout_key = 2;
  return w;
}

// One frame of play: the counters and clamps the status refresh runs first, then the frame.
// The cat weaves across the field, 45 frames each way, and is given back its hit points
// every frame so that it stays in play (and keeps firing) through the whole stage.
void PlayFrame(World& w) {
  tmy& my = w.my;
  if (++w.frame_tick > 999) w.frame_tick = 0;
  ++my.stage_frame;
  if (my.stage_frame >= 1000 && my.stage_frame <= 1009) my.stage_frame = 1000;
  my.hp = 9;
  const bool right = (w.frame_tick / 45) % 2 == 0;
  w.key_right = right ? 1 : 0;
  w.key_left = right ? 0 : 1;
  StepFrame(w);
}

// Each stage's busiest stretch: the 20 frames in a row that cost the most, as `tick`, the
// number of the stage's frames played before the first of them (from StageStart, so with its
// seed and the cat's weaving). Found by playing every stage for 1100 frames (past the boss's
// entry at 999) and counting the instructions of each frame under callgrind, which ranks them
// as the single-core times of the same frames do (min of 12 runs; they agree to a few
// frames). The live enemies and bullets alone rank them worse: bullets differ in cost (a
// beam's thick lines against a pellet's disc), so the stretch with the most of them is not
// always the dearest. Stage 7's first text is left out: it loads the font, a cost paid once
// per program, not per frame of play.
struct StretchAt {
  int32_t tick;
  const char* what;  // the benchmark's label
};
constexpr StretchAt kBusiest[8] = {
    // stage 0: the boss's wait, the stage frame held at 1000; the two kind-33 loopers of
    // frame 750, strafers and bouncers fire on (~10 enemies; ~570 bullets, mostly needles).
    {1007, "frames 1008..1027 of the stage (stage frame held at 1000)"},
    // stage 1: 20 creepers, ring hovers, strafers and the two kind-34 loopers, whose rows of
    // brake lances make most of the ~680 bullets.
    {873, "stage frames 874..893"},
    // stage 2: swoopers, swing turrets, cross hovers, bouncers and two kind-33 loopers
    // (~25); needles, bounce lances and seeking beams (~560).
    {587, "stage frames 588..607"},
    // stage 3: 30 ring hovers, pulse rings, swoopers, kind-19 loopers and two kind-34s
    // (~43); homing needles, needles and some beams (~630).
    {632, "stage frames 633..652"},
    // stage 4: the ring full (50): swing turrets, scatterers, droppers and kind-19 loopers;
    // bounce lances above all (~590).
    {557, "stage frames 558..577"},
    // stage 5: 29 sniper drifters, swing turrets and gatlings (~42); red needles, bounce
    // and seeking lances (~630).
    {939, "stage frames 940..959"},
    // stage 6: bomb carriers and the kind-31, 21, 33 and 34 loopers (~22); needles and
    // beams (~470).
    {619, "stage frames 620..639"},
    // stage 7: the ending's parade: one small turret of the pair from frame 302 left, its
    // ~440 seeking lances still on the field.
    {437, "stage frames 438..457"},
};
constexpr int kStretchFrames = 20;

struct Stretch {
  int32_t first_frame = 0;  // the stage frame the stretch's first frame runs with
  World start;              // the world just before it
};

// Play is the same every time from the same start: the stage is played up to the stretch.
Stretch BusiestStretch(int32_t stage) {
  Stretch s;
  s.start = StageStart(stage);
  for (int t = 0; t < kBusiest[stage].tick; ++t) PlayFrame(s.start);
  s.first_frame = s.start.my.stage_frame + 1;
  if (s.first_frame >= 1000 && s.first_frame <= 1009) s.first_frame = 1000;
  return s;
}

// Single frames of the stretch in turn, each repetition the next one (the world runs on from
// the frame before), starting again from the captured world after the 20th: over 300
// repetitions every frame of the stretch is timed 15 times, and the median is the stretch's
// median frame.
void BM_Stage(benchmark::State& state) {
  const auto stage = static_cast<int32_t>(state.range(0));
  static std::array<std::unique_ptr<Stretch>, 8> stretches;
  static World w;
  static int next = 0;
  if (!stretches[stage]) {
    stretches[stage] = std::make_unique<Stretch>(BusiestStretch(stage));
    next = 0;
  }
  const Stretch& s = *stretches[stage];
  if (next == 0) w = s.start;
  for (auto _ : state) {
    PlayFrame(w);
    benchmark::DoNotOptimize(w.cg2.bitmap().Pixel(100, 100));
  }
  next = (next + 1) % kStretchFrames;
  state.SetLabel(kBusiest[stage].what);
  state.counters["first_frame"] = s.first_frame;
  state.counters["enemies"] = LiveCount(w.enemies, kEnemySlots);
  state.counters["bullets"] = LiveCount(w.bullets, kBulletSlots);
}
BENCHMARK(BM_Stage)
    ->Name("Stage")
    ->DenseRange(0, 7)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(15 * kStretchFrames)
    ->ReportAggregatesOnly(true);

}  // namespace

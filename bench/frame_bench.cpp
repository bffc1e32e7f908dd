// The heaviest frame of the cat's weapons, the effect list and the enemy bullets: 700 live
// bullets of every kind, 500 live effects with a barrier among them, and full shot and
// shout pools, stepped and drawn together with the field's clearing and merges; the same
// frame with 50 live enemies of the busiest kinds in mid-volley beside them, each tested
// against the full pools; the frame in which a hit brings a level-up whose blast takes all
// 50 enemies and 700 bullets; each stage's busiest stretch of real play, frame by frame; and
// each boss fight's busiest stretch.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/frame_copy.h"
#include "platform/image_io.h"
#include "platform/window.h"
#include "sim/bullets.h"
#include "sim/effect_list.h"
#include "sim/effects.h"
#include "sim/enemies.h"
#include "sim/field.h"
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

// Each live enemy's hit test walks 100 slots of both pools, a shout's box and a shot's box
// per slot, then its contact with the cat: with 50 enemies 50 x 200 = 10,000 box tests a
// frame, 7,550 of them against the 151 live shots and shouts (the shot pool's slots 51..99
// are never used), and 50 contact tests. A shot is not used up by its hit and hits every
// frame its column crosses an enemy; a shout is used up by its first. So that none of the
// enemies falls to them in the warm-up or the timed frame, each is given hit points far
// beyond the 200 hits a frame can bring it.
constexpr int32_t kBusyEnemyHp = 1000;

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
      e.hp = kBusyEnemyHp;
      // The script raises the age before it acts: the timed frame sees first_age + n*step.
      e.age = k.first_age + n * k.age_step - (kWarmUpFrames + 1);
    }
  }
}

// Full pools of shots and shouts in flight over the lower field, the shots at every age of
// a streak's first colours.
void PlaceShotsAndShouts(World& w) {
  for (int i = 0; i < kShotSlots; ++i) {
    te& s = w.shots[i];
    s.age = 1 + i % 7, s.x = 10 + (i * 5) % 280, s.y = 100 + (i * 7) % 290, s.size = 1;
  }
  for (int i = 0; i < kShoutSlots; ++i) {
    te& s = w.shouts[i];
    s.age = 1, s.x = 10 + (i * 3) % 280, s.y = 100 + (i * 11) % 290, s.size = 3;
  }
}

// The experience that brings the next level-up: one more than this.
int32_t LevelUpExp(const tmy& my) { return my.level * my.exp_step + 10; }

template <size_t N>
World WorstFrame(const int32_t (&effect_kinds)[N], bool with_enemies = false) {
  World w;
  w.rng.set_seed(2024);
  w.cg.SetSize(450, 600);
  w.cg2.SetSize(450, 600);
  w.bak.SetSize(300, 400);
  w.bak2.SetSize(300, 400);
  w.bak.TrackInk(), w.bak2.TrackInk();  // as the game's window keeps them
  w.chosen_cat = 0;
  w.my.hp = 9, w.my.guard = 1, w.my.x = 20, w.my.y = 390, w.my.barrier = 13, w.my.speed = 6;
  // Level 1000 with 1000 points a level: a level-up would take 1,000,011 points of
  // experience, and a frame's hits (at most 10,000) and barrier strikes (at most 1,400)
  // bring far fewer, so none comes (and no blast clears the field) in the warm-up or the
  // timed frame.
  w.my.shout_speed = 15, w.my.exp_step = 1000, w.my.level = 1000, w.my.exp = 0;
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
    AddEffect(w, 20 + (i * 41) % 260, 20 + (i * 67) % 360, kind,
              kind == 5 ? "12345pt" : "ショットUP");
  }
  AddEffect(w, 150, 200, 8, "");
  PlaceShotsAndShouts(w);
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
  // The warm-up's hits have used up shouts and the streaks have risen toward the top edge:
  // the pools are filled again, as the held fire keys keep them in play, so that the timed
  // frame tests every enemy against all 151.
  if (with_enemies) PlaceShotsAndShouts(w);
  return w;
}

// The shots' and shouts' hits on the enemies in the next frame from `start`: each hit raises
// the experience by one (the barrier's strikes, which raise it too, come later in the frame,
// with the effects).
int32_t HitsInNextFrame(const World& start) {
  World w = start;
  StepShotsAndShouts(w);
  StepEnemies(w);
  return w.my.exp - start.my.exp;
}

// The three steps in the frame's order, their drawing included, on layers just cleared as
// the frame leaves them; with the field, the clearing itself is timed too, and so are the
// merges and the enlarged copy after the steps.
// With the enemies their loop runs in its place between the shots and the effects.
template <bool kWithField, bool kWithEnemies>
void TimedFrame(World& w) {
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

// Each repetition times one frame from the same starting world, copied into the same
// memory, so the median over the repetitions is the median frame; the mean says how much
// the machine's other work (its cores are shared) added on top.
template <const auto& kKinds, bool kWithField, bool kWithEnemies = false>
void BM_WorstFrame(benchmark::State& state) {
  static const World start = WorstFrame(kKinds, kWithEnemies);
  static World w;
  w = start;
  if (!kWithField) ClearLayers(w);
  for (auto _ : state) TimedFrame<kWithField, kWithEnemies>(w);
  if (kWithEnemies) {
    static const int32_t hits = HitsInNextFrame(start);
    state.counters["enemies"] = LiveCount(w.enemies, kEnemySlots);
    state.counters["hits"] = hits;
  }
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

// ---- The level-up blast ----

// The heaviest single event of play: in the frame of WorstFrame/enemies/every_effect_kind,
// a hit brings a level-up, and its blast takes every enemy and every bullet on a full field.
// Each of the 50 enemies and 700 bullets scores through AddScore, with its pop-up text, and
// is marked with two effects: 2,250 effects into the list of 500 in one frame, which then
// draws the last 500 of them. The bullets are freed and the 12 ordinary enemies destroyed;
// the 38 sturdy ones lose six hit points and stay. The LV bonus the level-up reaches picks
// its sound and the second effect: from 20 on it is kind 20, the dearest of the seven to
// draw, and every bullet gets it (in the first row only one in two does).
//
// The frame's last hit brings the level-up, so that every enemy before it in slot order has
// run its script and fired into the pool first: a trial run counts the frame's hits, and the
// experience is set that many short of the level-up. The first cat's score rate makes the
// pop-ups' points those of play.
World LevelUpBlastFrame(int32_t lv_bonus) {
  World w = WorstFrame(kEveryKind, true);
  w.my.score_rate = 1;
  w.lv_bonus = lv_bonus - 1;  // the level-up raises it first
  const int32_t hits = HitsInNextFrame(w);
  if (hits < 1) {
    std::fprintf(stderr, "frame_bench: the level-up blast frame has no hit\n");
    std::abort();
  }
  w.my.exp = LevelUpExp(w.my) - hits + 1;
  return w;
}

// Every target of a blast adds two to the combo (the blast's count and its AddScore), and the
// destruction of the enemy whose hit brought it one more.
int32_t BlastedIn(const World& before, const World& after) {
  return (after.combo - before.combo - 1) / 2;
}

template <int32_t kLvBonus, bool kWithField>
void BM_LevelUpBlast(benchmark::State& state) {
  static const World start = LevelUpBlastFrame(kLvBonus);
  static World w;
  w = start;
  if (!kWithField) ClearLayers(w);
  for (auto _ : state) TimedFrame<kWithField, true>(w);
  state.counters["level_ups"] = w.my.level - start.my.level;
  state.counters["blasted"] = BlastedIn(start, w);
  state.counters["enemies"] = LiveCount(w.enemies, kEnemySlots);
  state.counters["bullets"] = LiveCount(w.bullets, kBulletSlots);
}
#define V6_LEVEL_UP_BLAST(lv_bonus, with_field, name) \
  BENCHMARK(BM_LevelUpBlast<lv_bonus, with_field>)    \
      ->Name(name)                                    \
      ->Unit(benchmark::kMillisecond)                 \
      ->Iterations(1)                                 \
      ->Repetitions(301)                              \
      ->ReportAggregatesOnly(true)
// The LV bonus the blast's level-up reaches.
constexpr int32_t kBlastLvBonus = 20;
V6_LEVEL_UP_BLAST(kBlastLvBonus, false, "WorstFrame/level_up_blast");
V6_LEVEL_UP_BLAST(kBlastLvBonus, true, "WorstFrame/level_up_blast/with_field");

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
    AddEffect(start, 20 + (i * 41) % 260, 20 + (i * 67) % 360, kind,
              kind == 5 ? "12345pt" : "ショットUP");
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
  w.bak.TrackInk(), w.bak2.TrackInk();  // as the game's window keeps them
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

// One frame of play: the counters, clamps and gauge countdowns the status refresh runs
// first (a combo runs out with its gauge, and so does the LV bonus), then the frame. The cat
// weaves across the field, 45 frames each way, and is given back its hit points every frame
// so that it stays in play through the whole stage. The energy a level-up or an item gives
// is taken back too, so that the held shot key goes on firing (it fires only with the energy
// spent) and both fire keys stay held from the first frame to the last.
void PlayFrame(World& w) {
  tmy& my = w.my;
  if (++w.frame_tick > 999) w.frame_tick = 0;
  ++my.stage_frame;
  if (my.stage_frame >= 1000 && my.stage_frame <= 1009) my.stage_frame = 1000;
  if (my.stage > my.best_stage) my.best_stage = my.stage;
  my.hp = 9;
  my.energy = 0;
  w.combo_gauge -= 2;
  if (w.combo_gauge <= 0) w.combo_gauge = 0, w.combo = 1;
  w.lv_bonus_gauge -= 1;
  if (w.lv_bonus_gauge <= 0) w.lv_bonus_gauge = 0, w.lv_bonus = 1;
  const bool right = (w.frame_tick / 45) % 2 == 0;
  w.key_right = right ? 1 : 0;
  w.key_left = right ? 0 : 1;
  StepFrame(w);
}

// ---- Each boss fight ----

// The boss fight of `stage` from its entry: the same run of the first cat, put in the stage
// at frame 990, nine frames before the boss comes in at 999, with an empty field.
World BossStart(int32_t stage) {
  World w = StageStart(stage);
  w.my.stage_frame = 990;
  // Level 1 with 1000 points a level, the experience taken back every frame (below): the
  // hits on the boss never bring a level-up, whose blast would clear the bullets, so the
  // pool holds all the fight puts in it.
  w.my.level = 1, w.my.exp_step = 1000;
  return w;
}

// More hit points than any frame's hits can take from a boss.
constexpr int32_t kBossHp = 1000;

// One frame of the fight: the boss's hit points are topped up first, so that it never falls
// (no boss script reads them), and the experience is taken back.
void PlayBossFrame(World& w) {
  for (int i = 0; i < kEnemySlots; ++i) {
    te& e = w.enemies[i];
    if (e.age != 0 && e.boss == 1) e.hp = kBossHp;
  }
  w.my.exp = 0;
  PlayFrame(w);
}

// The boss's age, or 0 while there is none.
int32_t BossAge(const World& w) {
  for (int i = 0; i < kEnemySlots; ++i) {
    const te& e = w.enemies[i];
    if (e.age != 0 && e.boss == 1) return e.age;
  }
  return 0;
}

// ---- The stretches ----

struct StretchAt {
  int32_t tick;
  const char* what;  // the benchmark's label
};

// Each stage's busiest stretch: the 20 frames in a row that cost the most, as `tick`, the
// number of the stage's frames played before the first of them (from StageStart, so with its
// seed and the cat's weaving). Found with the hits in place by playing every stage for 1100
// frames (past the boss's entry at 999; no boss falls that soon), once to fill the glyph and
// shape caches first, and ranked by the sum over 20 frames of each frame's single-core time
// (min of 12 runs); callgrind's count of each frame's instructions ranks the same stretch
// first in every stage but stage 4, where it puts frames 560..579 0.3% ahead (the times, in
// three sets of runs, 0.5-0.7% behind). Where two stretches' times are within 0.1% the
// instructions decide. Now that the cat shoots the enemies down the fields are thinner than
// they were, and every stage's busiest stretch opens with a level-up: its blast frees every
// bullet and leaves a pop-up, a stroke of lightning and (by the LV bonus it reaches) a second
// mark on each target, and those fill the effect list for the frames after. The font is
// loaded before: a cost paid once per program, not per frame of play.
constexpr StretchAt kBusiestStage[8] = {
    // stage 0: the level-up of frame 839 (LV bonus 3: pink bursts, on one bullet in two)
    // blasts 132 bullets; then 2-4 enemies of kinds 22, 25 and 33 fire needles and orbs,
    // up to 186.
    {838, "stage frames 839..858 (a level-up at 839)"},
    // stage 1: the level-up of frame 751 (LV bonus 12: square bursts) blasts 283 bullets and
    // fills the effect list; the two kind-34 loopers fire needles again, up to 220.
    {750, "stage frames 751..770 (a level-up at 751)"},
    // stage 2: the level-up of frame 926 (LV bonus 4: rose bursts) blasts 81 bullets and
    // leaves the field empty but for some 335 effects.
    {925, "stage frames 926..945 (a level-up at 926)"},
    // stage 3: the level-up of frame 433 (LV bonus 6: star rings) blasts 296 bullets and
    // fills the effect list; a kind-34 looper and a kind 26 fire up to 40 needles.
    {432, "stage frames 433..452 (a level-up at 433)"},
    // stage 4: the level-up of frame 518 (LV bonus 4: rose bursts) blasts 105 bullets;
    // 10-18 enemies of kinds 6, 20 and 27 fire bounce lances, drift pellets and long
    // needles (up to 67).
    {517, "stage frames 518..537 (a level-up at 518)"},
    // stage 5: the level-up of frame 527 (LV bonus 4: rose bursts) blasts some 240 bullets
    // and fills the effect list; 7-10 enemies of kinds 11 and 25 fire needles and orbs (up
    // to 151).
    {526, "stage frames 527..546 (a level-up at 527)"},
    // stage 6: the level-up of frame 797 (LV bonus 3) blasts 541 bullets and fills the
    // effect list; four kind-34 loopers fire their needles again, up to 480.
    {796, "stage frames 797..816 (a level-up at 797)"},
    // stage 7: in the ending's parade the level-up of frame 708 (LV bonus 7: star rings)
    // blasts 70 bullets; its kind 13 (ages 10..29) fires needles, up to 204.
    {707, "stage frames 708..727 (a level-up at 708)"},
};

// Each boss fight's busiest stretch, as `tick`, the number of frames played from BossStart
// before the first of them: the boss comes in with the 9th frame (tick 8, stage frame 999),
// so the stretch is the fight's frames tick - 7 .. tick + 12. Found and ranked as the
// stages' were, over the fight's first 702 frames; the ages are those the boss's script runs
// with in the stretch's frames. The instruction counts rank the same stretch first for
// bosses 0, 1, 4 and 6 and one frame away (within 0.1% of time) for 2 and 5, where they
// decide; for boss 3 they put fight frames 609..628 (ages 128..147, the still ring of 36)
// 0.06% ahead, 3% behind by time. No level-up clears the field, and the pool holds only
// what the boss has fired: some 60 bullets (boss 4's beams) to some 380 (boss 3's needles).
constexpr StretchAt kBusiestBoss[7] = {
    // kind 3: the fans from the top corners, ~190 red needles.
    {327, "fight frames 320..339, boss ages 321..340"},
    // kind 4, second lap: the ring of 72, ~155 long needles.
    {480, "fight frames 473..492, boss ages 154..173"},
    // kind 5: the end of the fan with a gap below (~290 seeking lances), then the restart
    // and its first frames.
    {268, "fight frames 261..280, boss ages 262..270 and 30..40"},
    // kind 8, third lap: the diamond's second leg into its third, its turning rings of
    // needles bursting (~380, up to 538).
    {543, "fight frames 536..555, boss ages 55..74"},
    // kind 13, second lap: the spread folding down, ~62 beams.
    {678, "fight frames 671..690, boss ages 231..250"},
    // kind 14: the walls from the top and the left, ~125 beams.
    {404, "fight frames 397..416, boss ages 398..417"},
    // kind 32: the crossfire from the field's edge, ~275 brake lances and beams.
    {631, "fight frames 624..643, boss ages 625..644"},
};
constexpr int kStretchFrames = 20;

struct Stretch {
  int32_t first_frame = 0;     // the stage frame the stretch's first frame runs with
  int32_t first_boss_age = 0;  // the age the boss's script runs with in that frame
  World start;                 // the world just before it
};

// Play is the same every time from the same start: the stage or the fight is played up to
// the stretch.
template <bool kBoss>
Stretch BusiestStretch(int32_t stage) {
  Stretch s;
  if (kBoss) {
    s.start = BossStart(stage);
    for (int t = 0; t < kBusiestBoss[stage].tick; ++t) PlayBossFrame(s.start);
    World next = s.start;
    PlayBossFrame(next);
    s.first_boss_age = BossAge(next);
  } else {
    s.start = StageStart(stage);
    for (int t = 0; t < kBusiestStage[stage].tick; ++t) PlayFrame(s.start);
  }
  s.first_frame = s.start.my.stage_frame + 1;
  if (s.first_frame >= 1000 && s.first_frame <= 1009) s.first_frame = 1000;
  return s;
}

// The same boss stretches with the bullet pool topped up to all 700 before every frame
// (outside the timed part): the boss's volleys then find no room and are thinned, and the
// frame draws a full pool beside the fight.
void TopUpBullets(World& w) {
  constexpr int32_t kKinds[] = {0, 5, 6, 9, 13};
  for (int n = 0; w.live_bullets < kBulletSlots && n < kBulletSlots; ++n) {
    SpawnBullet(w, 20 + (n * 37) % 260, 20 + (n * 53) % 300, 30 + (n * 29) % 120, 3, kKinds[n % 5]);
  }
}
// Single frames of the stretch in turn, each repetition the next one (the world runs on from
// the frame before), starting again from the captured world after the 20th: over 300
// repetitions every frame of the stretch is timed 15 times, and the median is the stretch's
// median frame.
template <bool kBoss, bool kFullPool = false>
void BM_Stretch(benchmark::State& state) {
  const auto stage = static_cast<int32_t>(state.range(0));
  static std::array<std::unique_ptr<Stretch>, 8> stretches;
  static World w;
  static int next = 0;
  if (!stretches[stage]) {
    stretches[stage] = std::make_unique<Stretch>(BusiestStretch<kBoss>(stage));
    next = 0;
  }
  const Stretch& s = *stretches[stage];
  if (next == 0) w = s.start;
  for (auto _ : state) {
    if (kFullPool) {
      state.PauseTiming();
      TopUpBullets(w);
      state.ResumeTiming();
    }
    if (kBoss) {
      PlayBossFrame(w);
    } else {
      PlayFrame(w);
    }
    benchmark::DoNotOptimize(w.cg2.bitmap().Pixel(100, 100));
  }
  next = (next + 1) % kStretchFrames;
  state.SetLabel(kBoss ? kBusiestBoss[stage].what : kBusiestStage[stage].what);
  state.counters["first_frame"] = s.first_frame;
  if (kBoss) state.counters["first_boss_age"] = s.first_boss_age;
  state.counters["enemies"] = LiveCount(w.enemies, kEnemySlots);
  state.counters["bullets"] = LiveCount(w.bullets, kBulletSlots);
}

BENCHMARK(BM_Stretch<false>)
    ->Name("Stage")
    ->DenseRange(0, 7)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(15 * kStretchFrames)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Stretch<true, true>)
    ->Name("Boss/full_pool")
    ->DenseRange(0, 6)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(15 * kStretchFrames)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Stretch<true>)
    ->Name("Boss")
    ->DenseRange(0, 6)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(15 * kStretchFrames)
    ->ReportAggregatesOnly(true);

}  // namespace

namespace {

// The window's copy of a frame: the whole client area converted (and enlarged) into a
// window surface's pixels, as after the play field changed all over.
void BM_WindowCopy(benchmark::State& state) {
  const int k = static_cast<int>(state.range(0));
  v6::Bitmap picture(v6::kClientWidth, v6::kClientHeight);
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) picture.SetPixel(x, y, v6::Rgb(x, y, x ^ y));
  }
  const int pitch = 4 * v6::kClientWidth * k;
  std::vector<uint8_t> surface(static_cast<size_t>(pitch) * v6::kClientHeight * k);
  const v6::Rect field{10, 10, 460, 610};
  for (auto _ : state) {
    v6::CopyEnlarged(picture, field, v6::PixelOrder::Xrgb, k, surface.data(), pitch, 10 * k,
                     10 * k);
    benchmark::DoNotOptimize(surface.data());
  }
}
BENCHMARK(BM_WindowCopy)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The play field into the window as each frame sends it: from the frame's own 300 x 400
// picture, two pixels to three and converted in one pass (its 449 x 600 place at 1x and 2x),
// or by a fraction (fullscreen at 1920 x 1080: the client area zoomed to 1030 x 1080, the
// field laid into its rows, over the 748 x 997 window pixels the field reaches).
void BM_FieldToWindow(benchmark::State& state) {
  const int k = static_cast<int>(state.range(0));
  v6::Bitmap field(450, 600);
  for (int y = 0; y < field.Height(); ++y) {
    for (int x = 0; x < field.Width(); ++x) field.SetPixel(x, y, v6::Rgb(x, y, x ^ y));
  }
  v6::Bitmap client(v6::kClientWidth, v6::kClientHeight);
  for (int y = 0; y < client.Height(); ++y) {
    for (int x = 0; x < client.Width(); ++x) client.SetPixel(x, y, v6::Rgb(y, x, 7));
  }
  const int w = k ? v6::kClientWidth * k : 1030, h = k ? v6::kClientHeight * k : 1080;
  std::vector<uint8_t> surface(static_cast<size_t>(w) * 4 * h);
  const v6::ZoomAxis across = v6::MakeZoomAxis(v6::kClientWidth, 1030);
  const v6::ZoomAxis down = v6::MakeZoomAxis(v6::kClientHeight, 1080);
  const v6::Overlay over{{0, 0, 449, 600}, &field, -1, 0, true};
  for (auto _ : state) {
    if (k) {
      v6::CopyHalfAgain(field, {1, 0, 450, 600}, v6::PixelOrder::Xrgb, k, surface.data(), w * 4, 0,
                        0);
    } else {
      v6::CopyZoomed(client, across, down, {0, 0, 748, 997}, v6::PixelOrder::Xrgb, surface.data(),
                     w * 4, 0, 0, &over);
    }
    benchmark::DoNotOptimize(surface.data());
  }
  state.SetLabel(k ? std::to_string(k) + "x" : "fit, 1920 x 1080");
}
BENCHMARK(BM_FieldToWindow)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

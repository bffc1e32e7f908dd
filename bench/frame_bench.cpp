// The heaviest frame of the cat's weapons, the effect list and the enemy bullets: 700 live
// bullets of every kind, 500 live effects with a barrier among them, and full shot and
// shout pools, stepped and drawn together with the field's clearing and merges.
#include <benchmark/benchmark.h>

#include "render/effects.h"
#include "sim/effect_list.h"
#include "render/field.h"
#include "sim/bullets.h"
#include "sim/weapons.h"
#include "sim/world.h"

namespace {

using namespace v6;

// The effect kinds a frame full of destruction holds: bursts, debris, sparkles, hit
// flashes and score texts by the hundred; the screen-wide kinds (shockwaves, the death
// burst) come one at a time in play.
constexpr int32_t kEveryKind[] = {2, 3, 4, 5, 9, 10, 11, 13, 14, 15, 16, 17, 18, 19, 20, 28, 29};
constexpr int32_t kMassKinds[] = {2, 3, 5, 9, 10};

template <size_t N>
World WorstFrame(const int32_t (&effect_kinds)[N]) {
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
  // Let everything come to life for a few frames first.
  for (int f = 0; f < 3; ++f) {
    StepShotsAndShouts(w);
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
template <const auto& kKinds, bool kWithField>
void BM_WorstFrame(benchmark::State& state) {
  static const World start = WorstFrame(kKinds);
  static World w;
  w = start;
  if (!kWithField) ClearLayers(w);
  for (auto _ : state) {
    if (kWithField) ClearLayers(w);
    StepShotsAndShouts(w);
    StepEffects(w);
    if (kWithField) MergeLayer(w, w.bak);
    StepBullets(w);
    if (kWithField) {
      MergeLayer(w, w.bak2);
      ShowField(w, w.cg2);
    }
    benchmark::DoNotOptimize(w.cg2.bitmap().Pixel(100, 100));
  }
}
#define V6_WORST_FRAME(kinds, with_field, name)    \
  BENCHMARK(BM_WorstFrame<kinds, with_field>)      \
      ->Name(name)                                 \
      ->Unit(benchmark::kMillisecond)              \
      ->Iterations(1)                              \
      ->Repetitions(301)                           \
      ->ReportAggregatesOnly(true)
V6_WORST_FRAME(kMassKinds, false, "WorstFrame/mass_destruction");
V6_WORST_FRAME(kEveryKind, false, "WorstFrame/every_effect_kind");
V6_WORST_FRAME(kMassKinds, true, "WorstFrame/mass_destruction/with_field");
V6_WORST_FRAME(kEveryKind, true, "WorstFrame/every_effect_kind/with_field");

}  // namespace

namespace {

// The same frame, one part at a time.
template <void (*Step)(v6::World&)>
void BM_Part(benchmark::State& state) {
  const v6::World start = WorstFrame(kEveryKind);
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

// Whole sessions without a window: a busy run played by the headless host from its script,
// and the replay it leaves verified as `--verify-replay` does, each beside the same work
// with frames drawn. Each repetition is one whole session, start-up included (the
// form, its pictures, the records), so frames a second count everything a run of the
// program pays but its own loading.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "app/headless.h"
#include "app/replay_file.h"
#include "app/replay_play.h"

namespace {

namespace fs = std::filesystem;
using namespace v6;

// The busy run: the first cat chosen at once, X and Z held from the first frame, weaving
// 40 frames each way, its hit points topped up after every 40 ticks; after stage 0's first
// 1,200 frames it is put just before stage 2's boss, whose fight and the stages after it
// fill the rest of the 10,001 ticks.
constexpr int64_t kBusyTicks = 10001;
std::vector<std::string> BusyScript(int64_t batch) {
  std::vector<std::string> lines = {"tick",     "down Enter", "up Enter", "down Enter",
                                    "up Enter", "down X",     "down Z",   "down Left"};
  bool left = true;
  for (int64_t ticks = 1; ticks < kBusyTicks;) {
    if (ticks == 1201) lines.insert(lines.end(), {"set my.stage 2", "set my.stage_frame 990"});
    for (int64_t n = std::min<int64_t>(40, kBusyTicks - ticks); n > 0;) {
      const int64_t k = std::min(n, batch);
      lines.push_back(k == 1 ? "tick" : "tick " + std::to_string(k));
      n -= k, ticks += k;
    }
    lines.emplace_back("set my.hp 9");
    lines.insert(lines.end(), {left ? "up Left" : "up Right", left ? "down Right" : "down Left"});
    left = !left;
  }
  return lines;
}

// A program folder of its own with the build's pictures and empty records, made afresh
// before each session so that every one starts from the same records.
struct Folder {
  std::string root;
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "v6_session_bench_XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
      std::perror("session_bench: mkdtemp");
      std::abort();
    }
    root = pattern;
    fs::copy(std::string(V6_BUILD_DIR) + "/cg", root + "/cg", fs::copy_options::recursive);
    Reset();
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  void Reset() const {
    std::error_code ec;
    fs::remove_all(root + "/replays", ec);
    fs::create_directories(root + "/dat");
    std::ofstream my(root + "/dat/my.dat", std::ios::binary);
    for (int i = 0; i < 24; ++i) my << (i == 2 ? "\r\n" : "0\r\n");
    std::ofstream(root + "/dat/name.dat", std::ios::binary);
  }
};

const Folder& TheFolder() {
  static const Folder folder;
  return folder;
}

void PlayScript(const std::vector<std::string>& script) {
  HeadlessSession session(FormOptions{TheFolder().root, 1}, nullptr);
  session.Start();
  for (const std::string& line : script) {
    if (!session.Run(line)) {
      std::fprintf(stderr, "session_bench: the script's line \"%s\" does not run\n", line.c_str());
      std::abort();
    }
  }
  session.Run("close");
}

// The program's headless host on the busy run's script: in batches of `tick 40` (only the
// last tick of each can be seen), or as single `tick` lines; with a screenshot at its end, or
// without one, when no frame needs drawing at all.
void BM_Headless(benchmark::State& state) {
  std::vector<std::string> script = BusyScript(state.range(0));
  const bool shot = state.range(1) != 0;
  if (shot) script.push_back("shot " + TheFolder().root + "/end.png");
  const std::string path = TheFolder().root + "/busy.txt";
  {
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : script) out << line << '\n';
  }
  HeadlessOptions options;
  options.form = FormOptions{TheFolder().root, 1};
  options.script = path;
  for (auto _ : state) {
    state.PauseTiming();
    TheFolder().Reset();
    state.ResumeTiming();
    if (RunHeadless(options) != 0) state.SkipWithError("the script did not run");
  }
  state.counters["frames_per_second"] = benchmark::Counter(
      static_cast<double>(kBusyTicks), benchmark::Counter::kIsIterationInvariantRate);
}
#define V6_HEADLESS(batch, shot, name) \
  BENCHMARK(BM_Headless)               \
      ->Name(name)                     \
      ->Args({batch, shot})            \
      ->Unit(benchmark::kMillisecond)  \
      ->Iterations(1)                  \
      ->Repetitions(7)                 \
      ->ReportAggregatesOnly(true)
V6_HEADLESS(40, 0, "Headless/busy_run/tick_40");
V6_HEADLESS(40, 1, "Headless/busy_run/tick_40/shot_at_end");
V6_HEADLESS(1, 1, "Headless/busy_run/single_ticks/shot_at_end");

// The replay the busy run leaves, recorded once.
const Replay& BusyReplay() {
  static const Replay replay = [] {
    TheFolder().Reset();
    PlayScript(BusyScript(40));
    std::ifstream in(TheFolder().root + "/replays/last.v6r", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    auto parsed = ParseReplay(bytes.str());
    if (auto* error = std::get_if<std::string>(&parsed)) {
      std::fprintf(stderr, "session_bench: the busy replay does not read: %s\n", error->c_str());
      std::abort();
    }
    return std::get<Replay>(std::move(parsed));
  }();
  return replay;
}

// The replay verified as the game does it, nothing drawn.
void BM_Verify(benchmark::State& state) {
  const Replay& replay = BusyReplay();
  ReplayOutcome out;
  for (auto _ : state) out = VerifyReplay(replay, TheFolder().root);
  if (!out.verified()) state.SkipWithError(("not verified: " + out.message).c_str());
  state.counters["frames_per_second"] = benchmark::Counter(
      static_cast<double>(out.ticks), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Verify)
    ->Name("VerifyReplay/busy_run")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

// The same verification with every frame drawn and enlarged, as a window would show it.
void BM_VerifyDrawn(benchmark::State& state) {
  const Replay& replay = BusyReplay();
  ReplayOutcome out;
  for (auto _ : state) {
    ReplayPlayer player(replay, nullptr);
    SilentSound sound;
    FormOptions options;
    options.root = TheFolder().root;
    const std::unique_ptr<Form1> form = player.MakeForm(sound, options);
    player.PlayAll();
    out = player.outcome();
  }
  if (!out.verified()) state.SkipWithError(("not verified: " + out.message).c_str());
  state.counters["frames_per_second"] = benchmark::Counter(
      static_cast<double>(out.ticks), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_VerifyDrawn)
    ->Name("VerifyReplay/busy_run/every_frame_drawn")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace

// Fuzzes the reading of a replay file, which a player may have been sent by anyone: a file
// the reader takes must write back to bytes that read as the same replay, a refused one
// must say why, and the game then plays what was read (its first few hundred ticks, over a
// program folder without pictures), whatever the replay sets or however it goes astray.
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <variant>

#include "app/replay_file.h"
#include "app/replay_play.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The most ticks of one input played: enough to reach a run, few enough to stay quick.
constexpr int kMostTicks = 300;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string root = [] {
    const std::string r = v6fuzz::Scratch() + "/replay";
    std::filesystem::create_directories(r + "/dat");
    std::filesystem::create_directories(r + "/cg");
    return r;
  }();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto parsed = v6::ParseReplay(bytes);
  if (const auto* why = std::get_if<std::string>(&parsed)) {
    if (why->empty()) std::abort();  // a refusal says what is wrong
    return 0;
  }
  v6::Replay& replay = std::get<v6::Replay>(parsed);
  const std::string written = v6::FormatReplay(replay);
  const auto again = v6::ParseReplay(written);
  if (!std::holds_alternative<v6::Replay>(again)) std::abort();
  if (v6::FormatReplay(std::get<v6::Replay>(again)) != written) std::abort();

  int ticks = 0;
  for (size_t i = 0; i < replay.events.size(); ++i) {
    if (replay.events[i].op == v6::ReplayOp::Tick && ++ticks > kMostTicks) {
      replay.events.resize(i);
      break;
    }
  }
  const v6::ReplayOutcome out = v6::VerifyReplay(replay, root);
  if (out.ticks > kMostTicks) std::abort();
  if (!out.verified() && out.message.empty()) std::abort();  // a replay astray says why
  return 0;
}

// A replay: the seed, the records the session started from and every event that crossed
// between the host and the game, in order, with a hash of the game's state every 300
// ticks. Written as a small versioned text file; read back by a pure function.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace v6 {

// The one format version this game writes and plays.
inline constexpr int kReplayVersion = 1;
// The first line of every replay file.
inline constexpr char kReplayMagic[] = "valkana6 replay";
// A hash of the state is kept after every this many ticks, and once more at the close.
inline constexpr int64_t kReplayHashEvery = 300;

// What happened, in the order the game saw it.
enum class ReplayOp : uint8_t {
  Tick,       // a timer tick starts
  Clock,      // the game read the clock: a = milliseconds since the reading before
  KeyDown,    // a = key code (auto-repeats are further key-downs)
  KeyUp,      // a = key code
  MouseDown,  // a = x, b = y, c = button (0 left, 1 right, 2 middle)
  MouseUp,    // as MouseDown
  MouseMove,  // a = x, b = y
  Set,        // the headless host's `set`: text = state name, a = value
  BoxOpen,    // a modal box opens: text = its text
  BoxReply,   // the open box closes: a = reply (0 OK, 1 Yes, 2 No)
  Save,       // the records were written: text = the error shown, flag = there was one
  Hash,       // the state's hash after the ticks so far: a = the hash's 64 bits
  Close,      // the close request
};

struct ReplayEvent {
  ReplayOp op = ReplayOp::Tick;
  bool flag = false;
  int32_t b = 0, c = 0;
  int64_t a = 0;
  std::string text;
};

// The records as the session read them at start-up: every integer of `my` by its dump
// name, the name text, and the error the reading showed, if any.
struct ReplayRecords {
  std::optional<std::string> error;
  std::string name;
  std::vector<std::pair<std::string, int64_t>> fields;
};

struct Replay {
  int version = kReplayVersion;
  uint32_t seed = 0;
  int32_t score = 0;  // the best score the session reached
  ReplayRecords records;
  std::vector<ReplayEvent> events;
};

// The replay's file contents.
std::string FormatReplay(const Replay& replay);

// Reads a replay from the bytes of a file: the replay, or a message that says what is
// wrong with it. Never throws; anything that is not a whole replay of this version is
// refused.
std::variant<Replay, std::string> ParseReplay(std::string_view bytes);

// FNV-1a, 64 bits: the hash kept of the state dump.
uint64_t Fnv1a64(std::string_view bytes);

}  // namespace v6

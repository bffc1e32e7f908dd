// A replay: the seed, the records the session started from and every event that crossed
// between the host and the game, in order, with a hash of the game's state every 300
// ticks. Written as a versioned text file, event by event as the session goes; read back
// line by line, so that a replay of any length takes no more memory than a short one.
#pragma once

#include <cstdint>
#include <memory>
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
// The largest replay file read. The longest real session is a whole day left open with the
// mouse moving over the window all the while: about 21 MB an hour (13 ticks a second with
// their clock readings, some 250 mouse moves a second), some 500 MB in 24 hours. Nothing
// longer is a session anyone played, and a file past this is refused before it is read.
inline constexpr uint64_t kMaxReplayBytes = uint64_t{512} << 20;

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
  Practice,   // a practice run starts: a = the stage, b = the cat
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

// Everything a replay holds before its events.
struct ReplayStart {
  int version = kReplayVersion;
  uint32_t seed = 0;
  int32_t score = 0;  // the best score the session reached
  ReplayRecords records;
};

struct Replay : ReplayStart {
  std::vector<ReplayEvent> events;
};

// The replay's file contents.
std::string FormatReplay(const Replay& replay);
// The same in three parts, for a file written as the session goes: the lines before the
// events, one event's line (`ticks`: the ticks before it) and the end line.
std::string FormatReplayStart(const ReplayStart& start);
std::string FormatReplayEvent(int64_t ticks, const ReplayEvent& e);
// The same line appended to `out`.
void AppendReplayEvent(std::string& out, int64_t ticks, const ReplayEvent& e);
std::string FormatReplayEnd(int64_t events);

// Reads a replay from the bytes of a file: the replay, or a message that says what is
// wrong with it. Never throws; anything that is not a whole replay of this version is
// refused.
std::variant<Replay, std::string> ParseReplay(std::string_view bytes);

// A replay read event by event, from a file or from bytes in memory: only its start and
// the next event are held. Each event is checked as it is read, as ParseReplay checks it.
class ReplayStream {
 public:
  virtual ~ReplayStream() = default;
  // The file at `path` (a regular file of at most kMaxReplayBytes), its start read; null
  // with the reason, which names the file, when it cannot be read or does not start as a
  // replay of this version.
  static std::unique_ptr<ReplayStream> OpenFile(const std::string& path, std::string* error);
  // The same over bytes in memory, which must outlive the stream.
  static std::unique_ptr<ReplayStream> OverBytes(std::string_view bytes, std::string* error);

  const ReplayStart& start() const { return start_; }
  // The next event; false at the end line (error() empty: the replay is whole) or at the
  // first thing wrong (error() says what).
  bool Next(ReplayEvent& e);
  const std::string& error() const { return error_; }
  int64_t events() const { return count_; }

 protected:
  // The next line without its line end; false at the end or on a failure (`failure` set).
  // `ended`: the line is the last and has no line feed.
  virtual bool Line(std::string& line, bool& ended, std::string& failure) = 0;

 private:
  bool ReadStart();
  bool Fail(const std::string& what);
  bool At(const std::string& what);
  bool NextLine(std::string& line);

  ReplayStart start_;
  std::string error_;
  std::string line_;
  int64_t number_ = 0, ticks_ = 0, clock_ = 0, count_ = 0;
  bool done_ = false;
};

// Reads the whole file at `path` as a check, event by event: "" when it is a whole replay
// of this version, else what is wrong (naming the file). `start` takes its start.
std::string CheckReplayFile(const std::string& path, ReplayStart* start = nullptr);
// The file at `path` checked whole, then opened again to be played: null with the reason
// (which names the file) when it is not a whole replay of this version.
std::unique_ptr<ReplayStream> OpenReplayFile(const std::string& path, std::string* error);

// FNV-1a, 64 bits: the hash kept of the state dump.
uint64_t Fnv1a64(std::string_view bytes);

}  // namespace v6

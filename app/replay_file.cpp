// The replay file: a magic line, the format version, the seed, the session's best score,
// the records it started from, then one line per event ("<ticks so far> <what> ..."), and
// an end line with the number of events, so that a file cut short is told from a whole one.
#include "app/replay_file.h"

#include <charconv>
#include <cstdio>
#include <memory>

#include "app/state_names.h"
#include "platform/line_file.h"

namespace v6 {
namespace {

// Texts (box texts, errors, the name) are written as '=' and then their bytes,
// with every byte that is not printable ASCII, and '%' itself, as %XX.
std::string EncodeText(std::string_view s) {
  // The leading '=' keeps an empty text a word of its own: "" is written as "=", so its line still
  // has the number of words the reader asks for.
  std::string out = "=";
  for (unsigned char ch : s) {
    // A space is encoded as well, because lines are split at spaces: "a b%" becomes "=a%20b%25".
    // Taking each byte as unsigned char keeps those from 0x80 up positive, so that they print as
    // two digits.
    if (ch > 0x20 && ch < 0x7F && ch != '%') {
      out += static_cast<char>(ch);
    } else {
      // Room for '%', two digits and the terminating zero.
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", ch);
      out += hex;
    }
  }
  return out;
}

// Small letters are read too, though EncodeText writes capitals; -1 stands for a character that is
// no hex digit.
int HexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return -1;
}

// Undoes EncodeText. On false `out` may already hold part of the text, so a caller must refuse the
// line and not use it.
bool DecodeText(std::string_view word, std::string& out) {
  if (word.empty() || word[0] != '=') return false;
  out.clear();
  for (size_t i = 1; i < word.size(); ++i) {
    if (word[i] != '%') {
      out += word[i];
      continue;
    }
    // Both digits must lie inside the word: in "=%41" the '%' is at 1 and the last digit at 3 of 4
    // bytes, which passes, while "=%4" is refused.
    if (i + 2 >= word.size()) return false;
    const int hi = HexDigit(word[i + 1]), lo = HexDigit(word[i + 2]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

// State names (`my` fields, `my.stage`) are written as they are: letters, digits, '_', '.'.
bool IsName(std::string_view word) {
  if (word.empty()) return false;
  for (char ch : word) {
    const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                    (ch >= '0' && ch <= '9') || ch == '_' || ch == '.';
    if (!ok) return false;
  }
  return true;
}

// The whole word must be the number: from_chars takes no leading space or '+', and the check of
// `end` refuses leftovers, as in "12x". The type of `out` sets the range, so "-1" fails for an
// unsigned seed and a value too large for T fails too.
template <class T>
bool ParseNumber(std::string_view word, T& out, int base = 10) {
  if (word.empty()) return false;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out, base);
  return ec == std::errc() && end == word.data() + word.size();
}

// Values other than 1 and 2 come out as "ok", and in ButtonWord as "left". ParseEvent turns the
// same words back into 0, 1 and 2, so the two sides must change together.
const char* ReplyWord(int64_t reply) { return reply == 1 ? "yes" : reply == 2 ? "no" : "ok"; }

const char* ButtonWord(int32_t button) {
  return button == 1 ? "right" : button == 2 ? "middle" : "left";
}

// The words of one line, split at single spaces.
std::vector<std::string_view> Words(std::string_view line) { return SplitLine(line, ' '); }

// The largest clock step and coordinate a replay may hold: far beyond any real session,
// small enough that no sum of them overflows.
constexpr int64_t kMaxClockStep = int64_t{1} << 40;
constexpr int64_t kMaxEvents = int64_t{1} << 32;
// Bounds the running sum of the clock steps. The sum is checked after each step of at most 2^40,
// so it can reach no more than 2^50 + 2^40 before it is refused, well inside int64_t.
constexpr int64_t kMaxClock = int64_t{1} << 50;
// The game keeps a few dozen fields of its records.
constexpr size_t kMaxRecordFields = 1000;

// One event line after its tick count; "" when it reads, else what is wrong.
std::string ParseEvent(const std::vector<std::string_view>& w, ReplayEvent& e) {
  // The caller must have made sure of at least two words. w[0], the tick count, is left to Next,
  // which compares it with its own.
  const std::string_view op = w[1];
  const size_t n = w.size();
  // The number of words is part of each match below, so a known event with too few or too many
  // words falls through to the last branch: "3 down" is reported as unknown event 'down'.
  auto want = [&](size_t words) { return n == words; };
  if (op == "tick" && want(2)) {
    e.op = ReplayOp::Tick;
  } else if (op == "clock" && want(3)) {
    e.op = ReplayOp::Clock;
    if (!ParseNumber(w[2], e.a) || e.a < -kMaxClockStep || e.a > kMaxClockStep) {
      return "bad clock step";
    }
  } else if ((op == "down" || op == "up") && want(3)) {
    e.op = op == "down" ? ReplayOp::KeyDown : ReplayOp::KeyUp;
    if (!ParseNumber(w[2], e.a) || e.a < 0 || e.a > 255) return "bad key code";
  } else if ((op == "press" || op == "release") && want(5)) {
    e.op = op == "press" ? ReplayOp::MouseDown : ReplayOp::MouseUp;
    int32_t x = 0;
    // x goes through a 32-bit variable so that it has the same range as y; read straight into the
    // 64-bit e.a, a larger number would pass.
    if (!ParseNumber(w[2], x) || !ParseNumber(w[3], e.b)) return "bad mouse position";
    e.a = x;
    if (w[4] == "left")
      e.c = 0;
    else if (w[4] == "right")
      e.c = 1;
    else if (w[4] == "middle")
      e.c = 2;
    else
      return "bad mouse button";
  } else if (op == "move" && want(4)) {
    e.op = ReplayOp::MouseMove;
    int32_t x = 0;
    if (!ParseNumber(w[2], x) || !ParseNumber(w[3], e.b)) return "bad mouse position";
    e.a = x;
  } else if (op == "set" && want(4)) {
    e.op = ReplayOp::Set;
    if (!IsName(w[2]) || !ParseNumber(w[3], e.a)) return "bad state change";
    e.text = w[2];
    // A well-formed change can still be refused for its name or value; the reason given then
    // becomes the error of this line.
    if (std::string why = RefusedSet(e.text, e.a); !why.empty()) return why;
  } else if (op == "box" && want(3)) {
    e.op = ReplayOp::BoxOpen;
    if (!DecodeText(w[2], e.text)) return "bad box text";
  } else if (op == "reply" && want(3)) {
    e.op = ReplayOp::BoxReply;
    if (w[2] == "ok")
      e.a = 0;
    else if (w[2] == "yes")
      e.a = 1;
    else if (w[2] == "no")
      e.a = 2;
    else
      return "bad box reply";
  } else if (op == "save" && (want(3) || want(4))) {
    e.op = ReplayOp::Save;
    // The branch lets in both lengths, so each outcome checks its own: "save ok" has no text after
    // it, and "save error" must have one that decodes.
    if (w[2] == "ok" && n == 3) {
      e.flag = false;
    } else if (w[2] == "error" && n == 4 && DecodeText(w[3], e.text)) {
      e.flag = true;
    } else {
      return "bad save outcome";
    }
  } else if (op == "hash" && want(3)) {
    e.op = ReplayOp::Hash;
    uint64_t h = 0;
    // Sixteen digits exactly, as the writer pads them. The number is read unsigned, since a hash
    // with its top bit set would not fit int64_t, and then kept as the same 64 bits in e.a.
    if (w[2].size() != 16 || !ParseNumber(w[2], h, 16)) return "bad hash";
    e.a = static_cast<int64_t>(h);
  } else if (op == "close" && want(2)) {
    e.op = ReplayOp::Close;
  } else if (op == "practice" && want(4)) {
    e.op = ReplayOp::Practice;
    if (!ParseNumber(w[2], e.a) || e.a < 0 || e.a > 6 || !ParseNumber(w[3], e.b) || e.b < 0 ||
        e.b > 8) {
      return "bad practice run";
    }
  } else {
    return "unknown event '" + std::string(op) + "'";
  }
  return "";
}

}  // namespace

uint64_t Fnv1a64(std::string_view bytes) {
  uint64_t h = 14695981039346656037ull;
  // Each byte is mixed in before the multiplication, which is the order that makes it FNV-1a, and
  // the product wraps modulo 2^64. Empty input gives the starting value. A change here would make
  // the hashes in replays already written differ.
  for (unsigned char ch : bytes) {
    h ^= ch;
    h *= 1099511628211ull;
  }
  return h;
}

// The lines stand in the order in which ReadStart asks for them, one by one; a line added or moved
// here must be added or moved there.
std::string FormatReplayStart(const ReplayStart& r) {
  std::string out;
  const auto line = [&](const std::string& s) { out += s, out += '\n'; };
  line(kReplayMagic);
  line("version " + std::to_string(r.version));
  line("seed " + std::to_string(r.seed));
  line("score " + std::to_string(r.score));
  line(r.records.error ? "records error " + EncodeText(*r.records.error) : "records ok");
  line("my name " + EncodeText(r.records.name));
  for (const auto& [field, value] : r.records.fields) {
    line("my " + field + " " + std::to_string(value));
  }
  line("events");
  return out;
}

// `ticks` is the number of ticks before this event, which the caller counts. The words and their
// order are those ParseEvent reads, so a new event needs a branch in both.
void AppendReplayEvent(std::string& s, int64_t ticks, const ReplayEvent& e) {
  // The lines of every tick (its tick and its clock) are written without a string of their
  // own: a session records two a tick.
  const auto number = [&s](int64_t v) {
    char digits[24];
    // to_chars writes no terminating zero, so the text is appended up to the pointer it returns.
    // The longest int64_t takes 20 characters with its sign.
    s.append(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
  };
  number(ticks);
  s += ' ';
  switch (e.op) {
    case ReplayOp::Tick:
      s += "tick";
      break;
    case ReplayOp::Clock:
      s += "clock ";
      number(e.a);
      break;
    case ReplayOp::KeyDown:
      s += "down " + std::to_string(e.a);
      break;
    case ReplayOp::KeyUp:
      s += "up " + std::to_string(e.a);
      break;
    case ReplayOp::MouseDown:
    case ReplayOp::MouseUp:
      s += e.op == ReplayOp::MouseDown ? "press " : "release ";
      s += std::to_string(e.a) + " " + std::to_string(e.b) + " " + ButtonWord(e.c);
      break;
    case ReplayOp::MouseMove:
      s += "move " + std::to_string(e.a) + " " + std::to_string(e.b);
      break;
    case ReplayOp::Set:
      s += "set " + e.text + " " + std::to_string(e.a);
      break;
    case ReplayOp::BoxOpen:
      s += "box " + EncodeText(e.text);
      break;
    case ReplayOp::BoxReply:
      s += std::string("reply ") + ReplyWord(e.a);
      break;
    case ReplayOp::Save:
      s += e.flag ? "save error " + EncodeText(e.text) : std::string("save ok");
      break;
    case ReplayOp::Hash: {
      char hex[17];
      // The cast to unsigned and the zero padding give 16 digits for every value: 1 ends fifteen
      // zeros, and -1 is sixteen times 'f'. The reader refuses any other length.
      std::snprintf(hex, sizeof hex, "%016llx",
                    static_cast<unsigned long long>(static_cast<uint64_t>(e.a)));
      s += std::string("hash ") + hex;
      break;
    }
    case ReplayOp::Close:
      s += "close";
      break;
    case ReplayOp::Practice:
      s += "practice " + std::to_string(e.a) + " " + std::to_string(e.b);
      break;
  }
  s += '\n';
}

std::string FormatReplayEvent(int64_t ticks, const ReplayEvent& e) {
  std::string s;
  AppendReplayEvent(s, ticks, e);
  return s;
}

std::string FormatReplayEnd(int64_t events) { return "end " + std::to_string(events) + "\n"; }

std::string FormatReplay(const Replay& r) {
  std::string out = FormatReplayStart(r);
  out.reserve(out.size() + 64 + r.events.size() * 12);
  int64_t ticks = 0;
  for (const ReplayEvent& e : r.events) {
    AppendReplayEvent(out, ticks, e);
    // Counted after the line is written, so that a tick's own line bears the number before it: "0
    // tick", then "1 clock 77", then "1 tick". Next counts in the same way.
    if (e.op == ReplayOp::Tick) ++ticks;
  }
  out += FormatReplayEnd(static_cast<int64_t>(r.events.size()));
  return out;
}

namespace {

// A replay's lines from bytes in memory.
class BytesStream final : public ReplayStream {
 public:
  explicit BytesStream(std::string_view bytes) : bytes_(bytes) {}

 protected:
  // The bytes "a\nb" give "a", then "b" with `ended` set, then false. When the bytes end in a line
  // feed, no empty line follows it, since pos_ is already at the end.
  bool Line(std::string& line, bool& ended, std::string&) override {
    if (pos_ >= bytes_.size()) return false;
    const size_t nl = bytes_.find('\n', pos_);
    ended = nl == std::string_view::npos;
    const size_t end = ended ? bytes_.size() : nl;
    line.assign(bytes_.substr(pos_, end - pos_));
    // A carriage return before the line end is dropped, so that a file with CR LF line ends reads
    // the same.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    pos_ = ended ? bytes_.size() : nl + 1;
    return true;
  }

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
};

// A replay's lines from a file, read as they are needed.
class FileStream final : public ReplayStream {
 public:
  LineFile file;

 protected:
  bool Line(std::string& line, bool& ended, std::string& failure) override {
    if (file.Next(line, &ended)) return true;
    // NextLine tells a failed read from the plain end of the file by whether this text is empty.
    failure = file.error();
    return false;
  }
};

}  // namespace

bool ReplayStream::Fail(const std::string& what) {
  // The first error is the one kept. The stream is finished from here on, and the false returned
  // lets a caller fail and return in one statement.
  if (error_.empty()) error_ = what;
  done_ = true;
  return false;
}

bool ReplayStream::At(const std::string& what) {
  return Fail("line " + std::to_string(number_) + ": " + what);
}

// The next line; a failure to read or a last line without its line feed ends the stream.
bool ReplayStream::NextLine(std::string& line) {
  bool ended = false;
  std::string failure;
  // A replay stops at its end line, so running out of lines here is an error even when the reading
  // itself went well.
  if (!Line(line, ended, failure)) {
    if (!failure.empty()) return Fail(failure);
    return Fail("the replay is cut short: its end line is missing");
  }
  // Counted before the check for a missing line feed, so that number_ is the line just read, the
  // one that At names.
  ++number_;
  // Every line of a whole replay ends with a line feed, its end line too.
  if (ended) return Fail("the replay is cut short: its last line is incomplete");
  return true;
}

bool ReplayStream::ReadStart() {
  std::string l;
  bool ended = false;
  std::string failure;
  // Read with Line and not NextLine, so that an empty file is reported as no replay at all instead
  // of one cut short. A read failure still keeps its own message.
  if (!Line(l, ended, failure) || l != kReplayMagic) {
    if (!failure.empty()) return Fail(failure);
    return Fail(std::string("not a valkana6 replay: the first line is not \"") + kReplayMagic +
                "\"");
  }
  ++number_;
  if (ended) return Fail("the replay is cut short: its last line is incomplete");
  if (!NextLine(l)) return false;
  std::vector<std::string_view> w = Words(l);
  int version = 0;
  if (w.size() != 2 || w[0] != "version" || !ParseNumber(w[1], version)) {
    return At("no format version");
  }
  // Checked before the rest of the start is read, since another version may lay out its lines
  // differently.
  if (version != kReplayVersion) {
    return Fail("the replay is in format version " + std::to_string(version) +
                "; this game plays version " + std::to_string(kReplayVersion) + " only");
  }
  ReplayStart& r = start_;
  r.version = version;
  if (!NextLine(l)) return false;
  w = Words(l);
  if (w.size() != 2 || w[0] != "seed" || !ParseNumber(w[1], r.seed)) return At("no seed");
  if (!NextLine(l)) return false;
  w = Words(l);
  if (w.size() != 2 || w[0] != "score" || !ParseNumber(w[1], r.score)) return At("no score");
  if (!NextLine(l)) return false;
  w = Words(l);
  if (w.size() == 2 && w[0] == "records" && w[1] == "ok") {
    r.records.error.reset();
  } else if (w.size() == 3 && w[0] == "records" && w[1] == "error") {
    std::string error;
    if (!DecodeText(w[2], error)) return At("bad records error");
    r.records.error = error;
  } else {
    return At("no records line");
  }
  if (!NextLine(l)) return false;
  w = Words(l);
  if (w.size() != 3 || w[0] != "my" || w[1] != "name" || !DecodeText(w[2], r.records.name)) {
    return At("no record name");
  }
  for (;;) {
    if (!NextLine(l)) return false;
    // The number of fields is not written down; this line alone ends them. A file that stops
    // before it fails in NextLine.
    if (l == "events") break;
    w = Words(l);
    int64_t value = 0;
    // "name" is refused as a field because the name is a text with a line of its own, read just
    // above.
    if (w.size() != 3 || w[0] != "my" || !IsName(w[1]) || w[1] == "name" ||
        !ParseNumber(w[2], value)) {
      return At("bad record field");
    }
    // A replay names each field once; more lines than the game has fields are not one.
    if (r.records.fields.size() >= kMaxRecordFields) return At("too many record fields");
    r.records.fields.emplace_back(std::string(w[1]), value);
  }
  return true;
}

bool ReplayStream::Next(ReplayEvent& e) {
  // Once the end line or an error has been met, further calls return false and leave error() as it
  // was.
  if (done_) return false;
  // The line is kept in a member, as the words below are views into it; line_ must not change
  // while they are in use.
  if (!NextLine(line_)) return false;
  const std::vector<std::string_view> w = Words(line_);
  // The end line has no tick count in front, so it is told apart before the line is read as an
  // event.
  if (w.size() == 2 && w[0] == "end") {
    int64_t count = -1;
    // count_ holds the events accepted so far, so lines lost from the middle of the file show up
    // here even if the rest reads well.
    if (!ParseNumber(w[1], count) || count != count_) {
      return At("the end line counts " + std::string(w[1]) + " events, the file holds " +
                std::to_string(count_));
    }
    // Nothing but empty lines may follow.
    std::string rest;
    bool ended = false;
    std::string failure;
    // Line is called directly because the end of the bytes is what is hoped for here; NextLine
    // would make it an error.
    while (Line(rest, ended, failure)) {
      ++number_;
      if (!rest.empty()) return At("text after the end line");
    }
    if (!failure.empty()) return Fail(failure);
    done_ = true;
    return false;
  }
  int64_t t = -1;
  if (w.size() < 2 || !ParseNumber(w[0], t)) return At("not an event");
  // Each event must bear the number of ticks read before it, so a tick line lost or moved is
  // caught at the next event and not only at the end line.
  if (t != ticks_) {
    return At("the event is marked for tick " + std::string(w[0]) + " after " +
              std::to_string(ticks_) + " ticks");
  }
  // Clears what the caller's event held before, since ParseEvent sets only the members its event
  // uses. When Next returns false, `e` may be half filled.
  e = ReplayEvent{};
  const std::string error = ParseEvent(w, e);
  if (!error.empty()) return At(error);
  if (e.op == ReplayOp::Tick) ++ticks_;
  if (e.op == ReplayOp::Clock) {
    // The sum is kept only for this check; the event itself still carries the single step.
    clock_ += e.a;
    if (clock_ < -kMaxClock || clock_ > kMaxClock) return At("the clock runs out of range");
  }
  if (count_ >= kMaxEvents) return At("too many events");
  ++count_;
  return true;
}

std::unique_ptr<ReplayStream> ReplayStream::OverBytes(std::string_view bytes, std::string* error) {
  auto stream = std::make_unique<BytesStream>(bytes);
  if (!stream->ReadStart()) {
    if (error) *error = stream->error();
    return nullptr;
  }
  return stream;
}

std::unique_ptr<ReplayStream> ReplayStream::OpenFile(const std::string& path, std::string* error) {
  auto stream = std::make_unique<FileStream>();
  std::string why;
  if (!stream->file.Open(path, kMaxReplayBytes, &why)) {
    if (error) *error = why;
    return nullptr;
  }
  if (!stream->ReadStart()) {
    // The stream's own errors do not know the path, so it is put in front here.
    if (error) *error = path + ": " + stream->error();
    return nullptr;
  }
  return stream;
}

std::string CheckReplayFile(const std::string& path, ReplayStart* start) {
  std::string error;
  std::unique_ptr<ReplayStream> stream = ReplayStream::OpenFile(path, &error);
  if (!stream) return error;
  ReplayEvent e;
  // Reading is the check: Next tests each event, and the events themselves are dropped.
  while (stream->Next(e)) {
  }
  if (!stream->error().empty()) return path + ": " + stream->error();
  // `start` is filled only when the whole file has passed; on an error it keeps what it held.
  if (start) *start = stream->start();
  return "";
}

std::unique_ptr<ReplayStream> OpenReplayFile(const std::string& path, std::string* error) {
  // A stream only goes forward, so the file is read through once as a check and then opened afresh
  // at its first event. The player thus does not meet a fault halfway through a run.
  std::string problem = CheckReplayFile(path);
  if (!problem.empty()) {
    if (error) *error = std::move(problem);
    return nullptr;
  }
  return ReplayStream::OpenFile(path, error);
}

std::variant<Replay, std::string> ParseReplay(std::string_view bytes) {
  std::string error;
  std::unique_ptr<ReplayStream> stream = ReplayStream::OverBytes(bytes, &error);
  if (!stream) return error;
  Replay r;
  // Copies only the base part, everything before the events; the loop below fills the rest.
  static_cast<ReplayStart&>(r) = stream->start();
  ReplayEvent e;
  while (stream->Next(e)) r.events.push_back(std::move(e));
  // Next returns false both at the end and on an error, so the error text decides; events already
  // gathered are dropped with a bad replay.
  if (!stream->error().empty()) return stream->error();
  return r;
}

}  // namespace v6

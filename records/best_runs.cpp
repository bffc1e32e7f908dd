// The furthest stage reached and the tables of best runs: small UTF-8 text files beside the
// records, read whole, written whole under the records folder's lock.
#include "records/best_runs.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>

#include "platform/font_utf8.h"
#include "platform/line_file.h"
#include "platform/os.h"
#include "platform/whole_file.h"
#include "records/records.h"

namespace v6 {
namespace {

// These files hold a few lines; anything much larger is not one of them.
constexpr std::streamsize kLargestTable = 64 * 1024;

// The whole file, or nothing when it is not there or cannot be read.
std::optional<std::string> ReadSmallFile(const std::string& path) {
  std::ifstream in(FsPath(path), std::ios::binary);
  if (!in) return std::nullopt;
  std::string text(static_cast<size_t>(kLargestTable) + 1, '\0');
  in.read(text.data(), kLargestTable + 1);
  // A file shorter than the buffer leaves the stream in its fail state, which is expected here;
  // gcount() tells how much came.
  text.resize(static_cast<size_t>(in.gcount()));
  return text;
}

// The whole word must be a number that fits: "12x", "+5", " 5" and an overflow are all refused.
// `out` may have been set even so ("12x" leaves 12), so it counts only when this returns true.
bool ParseInt(std::string_view word, int32_t& out) {
  if (word.empty()) return false;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
  return ec == std::errc() && end == word.data() + word.size();
}

// True when `text` is whole UTF-8 (no stray, cut-off or over-long sequences).
bool IsUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    char32_t code = 0;
    const size_t n = Utf8Char(text.substr(i), code);
    // Leaving at 0 also keeps the loop from standing still on a bad byte.
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// A stage as the table writes it: the number and, for the player, the one the status
// column shows.
bool ParseStage(std::string_view word, int32_t& stage) {
  // One past the last stage is accepted too, the same limit NoteReachedStage cuts to.
  return ParseInt(word, stage) && stage >= 0 && stage <= kLastStage + 1;
}

// ParseBestRuns skips lines that start with '#', so the headers are for people reading the file
// and their wording can change without making older tables unreadable.
constexpr char kWholeHeader[] =
    "# valkana6: the ten best runs, best first (stages numbered from 0, as the game keeps them)\n"
    "# rank\tscore\tcat\tname\tstage reached\tmax combo\tdate\n";
constexpr char kPracticeHeader[] =
    "# valkana6: the ten best practice runs, best first (stages numbered from 0)\n"
    "# rank\tscore\tcat\tname\tstage reached\tmax combo\tdate\tstarted at stage\n";

// A table file that does not read, moved aside; the message says where it went.
std::string SetAside(const std::string& path, const std::string& what) {
  // Done before anything new is written, so that the next whole write does not replace the only
  // copy of what could not be read.
  std::string why;
  if (const auto kept = MoveAsideAsBad(path, &why)) {
    return what + "; it is kept as \"" + *kept + "\" and a fresh one is started";
  }
  return what + "; it cannot be moved aside (" + why + ") and is written over";
}

}  // namespace

// A missing file gives 0 and no message. One that does not hold a stage gives 0 as well, but is
// moved aside, so this call can change the folder. `message` may be null and is otherwise set only
// in that second case.
int32_t ReadReachedStage(const std::string& records_root, std::string* message) {
  const std::string path = records_root + "/dat/reached.txt";
  const std::optional<std::string> text = ReadSmallFile(path);
  if (!text) return 0;
  std::string_view t(*text);
  while (!t.empty() && (t.back() == '\n' || t.back() == '\r' || t.back() == ' '))
    t.remove_suffix(1);
  int32_t stage = 0;
  if (ParseStage(t, stage)) return stage;
  const std::string said = SetAside(path, "\"" + path + "\" does not hold a stage");
  if (message) *message = said;
  return 0;
}

std::optional<std::string> NoteReachedStage(const std::string& records_root, int32_t stage) {
  // Held from the read to the write, so that another copy of the game cannot note a higher stage
  // in between and have it overwritten.
  const RecordsLock lock(records_root);
  std::string message;
  const int32_t kept = ReadReachedStage(records_root, &message);
  // A message means the old file was bad, so a new one is written even when the stage is no higher
  // than the 0 that came back.
  if (stage <= kept && message.empty()) return std::nullopt;
  // Cut to the largest stage ParseStage accepts, so the file reads again next time; `kept` is
  // never below 0, so neither is the result.
  const int32_t best = std::max(kept, std::min(stage, kLastStage + 1));
  return WriteFileWhole(records_root + "/dat/reached.txt", std::to_string(best) + "\n");
}

std::string BestRunsPath(const std::string& records_root, bool practice) {
  return records_root + (practice ? "/practice-scores.txt" : "/scores.txt");
}

// Ranks come from the order alone, so `runs` must already be sorted best first. Names and dates go
// in as they are and must hold no tab or line break, or the line would not split into its fields
// again.
std::string FormatBestRuns(const std::vector<BestRun>& runs, bool practice) {
  std::string out = practice ? kPracticeHeader : kWholeHeader;
  int rank = 0;
  for (const BestRun& r : runs) {
    out += std::to_string(++rank) + '\t' + std::to_string(r.score) + '\t' + std::to_string(r.cat) +
           '\t' + r.name + '\t' + std::to_string(r.stage) + '\t' + std::to_string(r.combo) + '\t' +
           r.date;
    if (practice) out += '\t' + std::to_string(r.from);
    out += '\n';
  }
  return out;
}

// All or nothing: one bad line refuses the whole table, so that KeepBestRun sets the file aside
// instead of quietly dropping lines at its next write. A text with no runs in it is a valid, empty
// table.
std::optional<std::vector<BestRun>> ParseBestRuns(const std::string& text) {
  if (!IsUtf8(text)) return std::nullopt;
  std::vector<BestRun> runs;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string_view> f = SplitLine(line, '\t');
    // Seven fields make a whole run and eight a practice run; with seven, `from` keeps its
    // default.
    if (f.size() != 7 && f.size() != 8) return std::nullopt;
    BestRun r;
    int32_t rank = 0;
    // Ranks must count 1, 2, 3 without a gap, so a lost or doubled line shows. The order of the
    // scores is not checked.
    if (!ParseInt(f[0], rank) || rank != static_cast<int32_t>(runs.size()) + 1) return std::nullopt;
    if (!ParseInt(f[1], r.score) || !ParseInt(f[2], r.cat) || r.cat < 0 || r.cat > 8 ||
        !ParseStage(f[4], r.stage) || !ParseInt(f[5], r.combo) || f[6].empty()) {
      return std::nullopt;
    }
    if (f.size() == 8 && (!ParseInt(f[7], r.from) || r.from < 0 || r.from > kLastStage)) {
      return std::nullopt;
    }
    r.name = f[3];
    r.date = f[6];
    if (runs.size() >= kBestRunsKept) return std::nullopt;
    runs.push_back(std::move(r));
  }
  return runs;
}

// Relies on `runs` being sorted. A tie goes behind the earlier run: 700 put into 900, 700, 500
// becomes third. In a full table a run lower than the rest lands at the end and is cut off again.
void InsertBestRun(std::vector<BestRun>& runs, const BestRun& run) {
  auto at = runs.begin();
  while (at != runs.end() && at->score >= run.score) ++at;
  runs.insert(at, run);
  if (runs.size() > kBestRunsKept) runs.resize(kBestRunsKept);
}

// For looking only: a table that does not parse gives an empty list and stays where it is. No lock
// is needed, since writers rename a finished file into place and a reader gets the old table or
// the new one.
std::vector<BestRun> ReadBestRuns(const std::string& records_root, bool practice) {
  const std::optional<std::string> text = ReadSmallFile(BestRunsPath(records_root, practice));
  if (!text) return {};
  return ParseBestRuns(*text).value_or(std::vector<BestRun>{});
}

std::optional<std::string> KeepBestRun(const std::string& records_root, const BestRun& run,
                                       std::string* message) {
  // A start stage of 0 or more marks a practice run, and that picks both the file and its extra
  // column.
  const bool practice = run.from >= 0;
  const std::string path = BestRunsPath(records_root, practice);
  // Covers reading, inserting and writing, so two copies of the game finishing together both get
  // their run in.
  const RecordsLock lock(records_root);
  std::vector<BestRun> runs;
  if (const std::optional<std::string> text = ReadSmallFile(path)) {
    if (auto parsed = ParseBestRuns(*text)) {
      runs = std::move(*parsed);
    } else {
      const std::string said =
          SetAside(path, "the table of best runs \"" + path + "\" does not read");
      if (message) *message = said;
    }
  }
  // After a missing or bad table `runs` is empty, and this run becomes rank 1. The returned error
  // concerns the write alone; a table set aside is told through `message`.
  InsertBestRun(runs, run);
  return WriteFileWhole(path, FormatBestRuns(runs, practice));
}

std::string RunDateNow() {
  const std::time_t now = std::time(nullptr);
  const std::tm local = LocalCalendarTime(now);
  char text[32];
  // With a four-digit year this takes 16 characters and the closing null. It holds no tab, so it
  // stays one field of the table.
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

}  // namespace v6

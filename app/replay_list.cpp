// The menu's list of replays: the folder read, each file's start checked, and the names
// made safe to draw.
#include "app/replay_list.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <system_error>

#include "app/replay_file.h"
#include "platform/os.h"

namespace v6 {
namespace {

namespace fs = std::filesystem;

// The length of the UTF-8 sequence at `at` (a character that is no control), or 0 when
// the bytes there are no such character.
size_t CharacterAt(const std::string& s, size_t at) {
  // `at` must be inside the string. The bytes are read unsigned, or those from 0x80 up could
  // compare as negative.
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b = byte(at);
  if (b < 0x20 || b == 0x7F) return 0;
  if (b < 0x80) return 1;
  size_t n = 0;
  uint32_t code = 0;
  // The first byte gives the length and the top bits of the code. 0xC0 and 0xC1 are left out, as
  // they could only start overlong forms. For the bytes C3 A9, n is 2 and the code goes from 3 to
  // 0xE9.
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2, code = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3, code = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4, code = b & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the name is refused before its missing bytes are read.
  if (at + n > s.size()) return 0;
  for (size_t i = 1; i < n; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(at + i) & 0x3F);
  }
  // Overlong forms, UTF-16's halves, past the last character, and the C1 controls.
  static constexpr uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
  // kLeast is indexed by the length: E0 80 80 has three bytes but gives code 0, below 0x800, and
  // is refused.
  if (code < kLeast[n] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
  if (code >= 0x80 && code <= 0x9F) return 0;
  return n;
}

bool EndsInV6r(const std::string& name) {
  // A name that is nothing but the ending does not count, so cutting the ending off leaves at
  // least one character.
  if (name.size() <= 4) return false;
  std::string end = name.substr(name.size() - 4);
  std::transform(end.begin(), end.end(), end.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return end == ".v6r";
}

std::time_t WrittenAt(fs::file_time_type t) {
  using namespace std::chrono;
  // The file clock may count from another start than the system clock, so the time is carried over
  // as its distance from now.
  const auto sys = system_clock::now() +
                   duration_cast<system_clock::duration>(t - fs::file_time_type::clock::now());
  return system_clock::to_time_t(sys);
}

ReplayListing Listed(ReplayListing::Kind kind, const fs::path& file, fs::file_time_type t) {
  ReplayListing r;
  r.kind = kind;
  r.path = Utf8Path(file);
  std::string base = Utf8Path(file.filename());
  r.file = ShownFileName(base);
  // Cut from the raw name, before ShownFileName: "boss.v6r" is listed as "boss".
  if (EndsInV6r(base)) base.resize(base.size() - 4);
  r.name = ShownFileName(base);
  r.written = WrittenAt(t);
  std::string error;
  // Only the start is read, which keeps the list quick; a file damaged further on still gets its
  // score here and is refused when checked whole.
  if (auto stream = ReplayStream::OpenFile(r.path, &error)) {
    r.score = stream->start().score;
  } else {
    r.problem = ReasonWithName(error, r.path, r.file);
  }
  return r;
}

}  // namespace

std::string ShownFileName(const std::string& bytes) {
  std::string out;
  for (size_t at = 0; at < bytes.size();) {
    const size_t n = CharacterAt(bytes, at);
    // One '?' for each bad byte, moving on by one, so that a good character right after it is
    // still shown.
    if (n == 0) {
      out += '?';
      ++at;
    } else {
      out.append(bytes, at, n);
      at += n;
    }
  }
  return out;
}

std::string ReasonWithName(std::string reason, const std::string& path, const std::string& name) {
  // An empty path would be found at every position, and the loop would never end.
  if (path.empty()) return reason;
  // The search goes on after the name just put in, so a name that itself contains the path is not
  // replaced again.
  for (size_t at = 0; (at = reason.find(path, at)) != std::string::npos; at += name.size()) {
    reason.replace(at, path.size(), name);
  }
  return reason;
}

std::string ListedDate(std::time_t when) {
  const std::tm local = LocalCalendarTime(when);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

std::vector<ReplayListing> ListReplays(const std::string& records) {
  std::vector<ReplayListing> out;
  const fs::path folder = FsPath(records) / "replays";
  std::error_code ec;
  struct Found {
    fs::path path;
    fs::file_time_type written;
    std::string name;
  };
  std::vector<Found> kept;
  std::optional<Found> last, best;
  fs::directory_iterator it(folder, ec), end;
  // A folder that is missing or cannot be read sets `ec`, and the list comes out empty. Trouble
  // with a single entry goes to `e` and only skips that entry.
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code e;
    if (!it->is_regular_file(e) || e) continue;
    const std::string name = Utf8Path(it->path().filename());
    if (!EndsInV6r(name)) continue;
    const fs::file_time_type t = it->last_write_time(e);
    if (e) continue;
    Found f{it->path(), t, name};
    // These two are set apart by their exact names, small letters included; they come first in the
    // list and do not count toward its limit.
    if (name == "last.v6r") {
      last = std::move(f);
    } else if (name == "best.v6r") {
      best = std::move(f);
    } else {
      kept.push_back(std::move(f));
    }
  }
  std::sort(kept.begin(), kept.end(), [](const Found& a, const Found& b) {
    // Newest first; files of the same time go by name, so that the order does not depend on how
    // the folder is read.
    return a.written != b.written ? a.written > b.written : a.name < b.name;
  });
  // Cut before Listed is called, so that only the files to be shown are opened.
  if (kept.size() > kMaxListedReplays) kept.resize(kMaxListedReplays);
  if (last) out.push_back(Listed(ReplayListing::Kind::Last, last->path, last->written));
  if (best) out.push_back(Listed(ReplayListing::Kind::Best, best->path, best->written));
  for (const Found& f : kept) out.push_back(Listed(ReplayListing::Kind::Kept, f.path, f.written));
  return out;
}

}  // namespace v6

// The replays a player may watch from the window's menu: the records folder's last.v6r and
// best.v6r, then every other .v6r kept in its replays/ folder, newest first, each with what
// its start says (the best score the session reached) and when it was written. Only the
// start of each file is read: a whole check comes when one is chosen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace v6 {

struct ReplayListing {
  enum class Kind { Last, Best, Kept };
  Kind kind = Kind::Kept;
  std::string path;  // the file, as the game opens it
  std::string file;  // its file name, made fit to show (see ShownFileName)
  std::string name;  // the same without .v6r
  std::time_t written = 0;
  std::string problem;  // why its start does not read as a replay of this version; "" if it does
  int32_t score = 0;    // the best score of the session, when it reads
};

// At most this many kept files are listed (the newest), beside last and best.
inline constexpr size_t kMaxListedReplays = 100;

// The replays of the records folder `records`, in the menu's order: last, best (each when
// there), then the other regular files whose names end in .v6r (any case), newest first,
// and by name among those written at the same time. Anything else in replays/ (the session
// being written, a half-written copy, folders) is passed over.
std::vector<ReplayListing> ListReplays(const std::string& records);

// A file name as the menu can show it: its valid UTF-8 kept, every other byte and every
// control character shown as "?".
std::string ShownFileName(const std::string& bytes);

// The reason a replay does not play, with its path named by `name` instead.
std::string ReasonWithName(std::string reason, const std::string& path, const std::string& name);

// The local date and time of `when` as the list shows it: "2027-01-02 19:38".
std::string ListedDate(std::time_t when);

}  // namespace v6

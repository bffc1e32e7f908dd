// What the record file does not keep: the furthest stage the player has reached (which
// stages a practice run may start at), in dat/reached.txt, and the ten best runs in
// scores.txt beside the record text, with the practice runs in practice-scores.txt. Plain
// UTF-8 text files, each written whole under the records folder's lock, as my.dat is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace v6 {

// The stages a run goes through are numbered 0 to 6, as the state holds them (the status
// column shows one more); 7 is the ending after the last.
inline constexpr int32_t kLastStage = 6;

// dat/reached.txt of a records folder: the furthest stage reached, 0 when the file is
// missing. A file that is not one number is moved aside ("reached.txt.bad-N") and read as
// 0; `message` then says so.
int32_t ReadReachedStage(const std::string& records_root, std::string* message = nullptr);
// Raises the stage kept in dat/reached.txt to `stage` (never lowers it); the error's text
// on failure.
std::optional<std::string> NoteReachedStage(const std::string& records_root, int32_t stage);

// One finished run of the table.
struct BestRun {
  int32_t score = 0;
  int32_t cat = 0;    // 0..8, the cat chosen
  std::string name;   // the cat's name as the run showed it (awakened forms have their own)
  int32_t stage = 0;  // the furthest stage the run reached
  int32_t combo = 0;  // the highest combo of the run
  std::string date;   // local time, "YYYY-MM-DD HH:MM"
  int32_t from = -1;  // a practice run: the stage it started at; -1 for a whole run
};

inline constexpr int kBestRunsKept = 10;

// The table's file in a records folder: scores.txt, or practice-scores.txt for practice.
std::string BestRunsPath(const std::string& records_root, bool practice);
// The table as text (best first, as it is kept), and back. Parsing fails (nullopt) at the
// first line that is not a run as this game writes them.
std::string FormatBestRuns(const std::vector<BestRun>& runs, bool practice);
std::optional<std::vector<BestRun>> ParseBestRuns(const std::string& text);
// Puts `run` into the table, best score first (an equal score goes below the older), and
// keeps the ten best.
void InsertBestRun(std::vector<BestRun>& runs, const BestRun& run);

// Adds `run` to its table in `records_root` (`run.from` >= 0: the practice table) and writes
// it whole. A table that does not read is moved aside ("scores.txt.bad-N") and a fresh
// one started; `message` then says so. The error's text when the table cannot be written.
std::optional<std::string> KeepBestRun(const std::string& records_root, const BestRun& run,
                                       std::string* message = nullptr);
// The table as it stands ({} when there is none or it does not read).
std::vector<BestRun> ReadBestRuns(const std::string& records_root, bool practice);

// The local time now as the table writes it.
std::string RunDateNow();

}  // namespace v6

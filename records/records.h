// The record file dat/my.dat (24 lines of `my`), the name file dat/name.dat (read and
// kept, never used) and the record text 記録.txt with the title the best score earns.
#pragma once

#include <sys/types.h>

#include <array>
#include <optional>
#include <string>

#include "platform/whole_file.h"
#include "sim/world.h"

namespace v6 {

using NameTable = std::array<std::string, 256>;

// The file that `cmake --install` puts into the program folder of an installed copy.
inline constexpr char kInstallMarker[] = "installed";
// True when the program folder is an installed copy (it holds the install marker).
bool IsInstalledCopy(const std::string& program_root);

// Where the records of a program folder are kept: the folder itself while its dat/ can be
// written (or has yet to be made there), otherwise the user's data folder
// ($XDG_DATA_HOME/valkana6, by default ~/.local/share/valkana6), laid out the same way. An
// installed copy always uses the user's data folder, even where its own can be written. The
// first time that folder serves, it is given copies of the program folder's my.dat and
// name.dat, written whole like every save (a copy a full disk cut off leaves nothing, and
// the next start copies again), so the records go on from there; later starts read what was
// saved there. `problem` takes what kept the records from the user's folder, if anything.
std::string RecordsFolder(const std::string& program_root, std::string* problem = nullptr,
                          const FileCalls& calls = SystemFileCalls());
// The user's data folder for the records ($XDG_DATA_HOME/valkana6, else
// ~/.local/share/valkana6 from $HOME or the password database); "" when there is no home.
std::string UserDataFolder();

// The record files of one session. Load reads dat/my.dat into `my` and then dat/name.dat
// into `names`; on failure it returns the error's text, and fields read before the failing
// line keep their new values. A my.dat that cannot be read, has a word that is no number,
// is empty or is cut short (fewer than its 24 lines; what it lacks reads as 0) is moved
// aside to "my.dat.bad-N" before anything writes over it; where it cannot be moved it is
// left as it is and this session's records are saved beside it ("my.dat.saved-N"). The
// error's text says which.
// Save writes my.dat and then 記録.txt, each whole or not at all, under a lock on the
// records folder (dat/my.dat.lock), taking in what another copy of the game saved there
// meanwhile: the higher best score, best combo, best LV bonus and best stage, the unlocks of
// either, and the runs on disk plus this session's since it last read or wrote. What the
// game holds in memory is left as it is.
class RecordFiles {
 public:
  // RecordsFolder. When the first copies into the user's data folder could not be made (a
  // full disk), this session reads the program folder's records instead, and saves to the
  // data folder as ever (which says why it cannot).
  std::string Folder(const std::string& program_root, const FileCalls& calls = SystemFileCalls());
  std::optional<std::string> Load(const std::string& root, tmy& my, NameTable& names);
  std::optional<std::string> Save(const std::string& root, const tmy& my,
                                  const FileCalls& calls = SystemFileCalls());

 private:
  std::string read_from_;  // the folder to read instead of the one saved to ("" for none)
  std::string target_;     // where my.dat is written ("" until the first load)
  tmy since_;              // the records as this session last read or wrote them
  bool loaded_ = false;
};

// One load of a session that saves nothing: RecordFiles::Load.
std::optional<std::string> LoadRecords(const std::string& root, tmy& my, NameTable& names);
// Writes dat/my.dat and then 記録.txt as they are, each whole or not at all; on failure
// returns the error's text, with the reason the failing call gave.
std::optional<std::string> SaveRecords(const std::string& root, const tmy& my,
                                       const FileCalls& calls = SystemFileCalls());

// The record text's title: a combo word and a score word, either possibly empty.
std::string RecordTitle(int32_t best_combo, int32_t hi_score);
// The whole record text (UTF-8, CR LF line ends).
std::string RecordText(const tmy& my);
// The contents of my.dat (UTF-8, CR LF line ends).
std::string RecordFileText(const tmy& my);

// Moves a record file that does not read to the first free name "<file>.bad-N" beside it;
// the name, or nothing (with the reason in `why`) when it could not be moved.
std::optional<std::string> MoveAsideAsBad(const std::string& path, std::string* why);
// The records folder's lock (dat/my.dat.lock under `records_root`), held while it lives:
// one writer at a time among the copies of the game that share the folder.
class RecordsLock {
 public:
  explicit RecordsLock(const std::string& records_root);
  ~RecordsLock();
  RecordsLock(const RecordsLock&) = delete;
  RecordsLock& operator=(const RecordsLock&) = delete;

 private:
  int fd_ = -1;
};
// The records my.dat holds, read without touching the file (nothing is moved aside); all 0
// when it does not read.
tmy PeekRecords(const std::string& records_root);

// The record reset: best stage, best combo, keep3, best score, play count, best LV bonus
// and the three unlock flags back to 0.
void ClearRecords(tmy& my);

}  // namespace v6

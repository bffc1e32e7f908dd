// Writing a file whole or not at all: the bytes go to a fresh file beside it, reach the
// disk, and only then take the old file's name, so a failed write, a full disk or a kill in
// the middle leaves the old file as it was. The records, the replays and the window's
// settings are all written this way.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace v6 {

// The system calls a whole write puts its bytes on disk with. The game uses the system's
// own; tests hand in calls that fail (or stop the process) at a chosen point.
struct FileCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*write)(int fd, const void* bytes, size_t count);
  int (*fsync)(int fd);
  int (*close)(int fd);
  int (*rename)(const char* from, const char* to);
};
const FileCalls& SystemFileCalls();

// Writes `bytes` as the whole of `path`. On failure returns the error's text, which names
// the file and gives the reason the failing call gave. The fresh file a cut-off write left
// beside `path` ("<file>.new-PID", of a program no longer running) is cleared away first.
std::optional<std::string> WriteFileWhole(const std::string& path, std::string_view bytes,
                                          const FileCalls& calls = SystemFileCalls());

// The same written piece by piece, for a file too large to hold in memory: Open, Write as
// often as need be, then Commit. A writer destroyed before Commit (or after a failure)
// removes its fresh file and leaves `path` as it was.
class WholeFileWriter {
 public:
  explicit WholeFileWriter(std::string path, const FileCalls& calls = SystemFileCalls());
  WholeFileWriter(const WholeFileWriter&) = delete;
  WholeFileWriter& operator=(const WholeFileWriter&) = delete;
  ~WholeFileWriter();
  // Each returns the error's text on failure; after one, the others fail with it too.
  std::optional<std::string> Open();
  std::optional<std::string> Write(std::string_view bytes);
  // Everything a file descriptor gives from its start to its end, after what was written.
  std::optional<std::string> CopyFrom(int fd);
  std::optional<std::string> Commit();

 private:
  std::optional<std::string> Fail(int error);

  std::string path_, temp_;
  const FileCalls& calls_;
  int fd_ = -1;
  std::optional<std::string> failed_;
};

// The fresh file this process writes `path` through: "<path>.new-PID".
std::string FreshFileName(const std::string& path);
// Opens a fresh file beside `path` for a writer that keeps it open a long time (a replay
// being recorded), created anew and locked as its own; -1 with errno on failure.
int OpenFreshFile(const std::string& path);
// Removes the fresh files beside `path` that cut-off writes left: only those of processes
// that are gone and that no one holds open as their own (a copy of the game in another
// process namespace has numbers of its own). This process's own are left alone.
void RemoveLeftovers(const std::string& path);

}  // namespace v6

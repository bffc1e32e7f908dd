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

}  // namespace v6

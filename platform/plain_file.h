// Opening a media file for reading only when it is a plain file: a pipe in its place would
// hold the game for ever waiting for a writer, a device (or a link to /dev/zero) would never
// end. The open itself does not wait, and the check is made on the open handle.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace v6 {

// The file opened for reading, or null with the reason in `why` (when given).
inline std::FILE* OpenPlainFile(const std::string& path, std::string* why) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (why) *why = std::strerror(errno);
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (why) *why = "not a plain file";
    ::close(fd);
    return nullptr;
  }
  std::FILE* f = ::fdopen(fd, "rb");
  if (!f) {
    if (why) *why = std::strerror(errno);
    ::close(fd);
  }
  return f;
}

}  // namespace v6

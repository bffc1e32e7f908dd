// Whole-file reads of outside files with the regular-file and size checks made on the open
// file itself, so that what is checked is what is read.
#include "platform/outside_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/os.h"

namespace v6 {
namespace {

bool Refuse(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

}  // namespace

bool ReadOutsideFile(const std::string& path, uint64_t max_bytes, std::vector<uint8_t>& out,
                     std::string* error) {
  out.clear();
  // Non-blocking, so that opening a pipe returns at once instead of waiting for a writer.
  const int fd = OpenForReading(path);
  if (fd < 0) return Refuse(error, "cannot open " + path + ": " + std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Refuse(error, "cannot read " + path + ": not a plain file");
  }
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  if (size > max_bytes) {
    ::close(fd);
    return Refuse(error, "cannot read " + path + ": too large (" + std::to_string(size) +
                             " bytes, at most " + std::to_string(max_bytes) + ")");
  }
  out.resize(static_cast<size_t>(size));
  size_t done = 0;
  // A file that grows while it is read is taken up to the size it had when it was opened.
  while (done < out.size()) {
    const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int e = errno;
      ::close(fd);
      out.clear();
      return Refuse(error, "cannot read " + path + ": " + std::strerror(e));
    }
    if (n == 0) break;  // it shrank: what is there is the file
    done += static_cast<size_t>(n);
  }
  out.resize(done);
  ::close(fd);
  return true;
}

}  // namespace v6

// Line-by-line reads of outside text files, with the regular-file and size checks made on
// the open file itself, so that what is checked is what is read.
#include "platform/line_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/os.h"

namespace v6 {
namespace {

constexpr size_t kChunk = size_t{1} << 16;

}  // namespace

LineFile::~LineFile() {
  if (own_fd_ && fd_ >= 0) ::close(fd_);
}

bool LineFile::Open(const std::string& path, uint64_t max_bytes, std::string* error) {
  path_ = path;
  // Non-blocking, so that opening a pipe returns at once instead of waiting for a writer.
  const int fd = OpenForReading(path);
  const auto refuse = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (fd < 0) return refuse("cannot open " + path + ": " + std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return refuse("cannot read " + path + ": not a plain file");
  }
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  if (size > max_bytes) {
    ::close(fd);
    return refuse("cannot read " + path + ": too large (" + std::to_string(size) +
                  " bytes, at most " + std::to_string(max_bytes) + ")");
  }
  fd_ = fd;
  own_fd_ = true;
  size_ = size;
  max_bytes_ = max_bytes;
  return true;
}

void LineFile::OpenStandardInput() {
  path_ = "standard input";
  fd_ = 0;
  own_fd_ = false;
  max_bytes_ = UINT64_MAX;
}

bool LineFile::Fill() {
  if (eof_ || fd_ < 0) return false;
  if (pos_ > 0) {
    buffer_.erase(0, pos_);
    pos_ = 0;
  }
  const size_t had = buffer_.size();
  buffer_.resize(had + kChunk);
  ssize_t n = 0;
  do {
    n = ::read(fd_, buffer_.data() + had, kChunk);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    error_ = "cannot read " + path_ + ": " + std::strerror(errno);
    buffer_.resize(had);
    eof_ = true;
    return false;
  }
  buffer_.resize(had + static_cast<size_t>(n));
  read_ += static_cast<uint64_t>(n);
  // A file that grows while it is read is taken up to the size it may have.
  if (read_ > max_bytes_) {
    error_ = "cannot read " + path_ + ": it grew past " + std::to_string(max_bytes_) + " bytes";
    eof_ = true;
    return false;
  }
  if (n == 0) eof_ = true;
  return n > 0;
}

bool LineFile::Next(std::string& line, bool* ended) {
  if (ended) *ended = false;
  if (!error_.empty()) return false;
  size_t searched = pos_;
  for (;;) {
    const size_t nl = buffer_.find('\n', searched);
    if (nl != std::string::npos) {
      line.assign(buffer_, pos_, nl - pos_);
      pos_ = nl + 1;
      break;
    }
    searched = buffer_.size();
    if (static_cast<int64_t>(buffer_.size() - pos_) > max_line) {
      error_ = path_ + ": line " + std::to_string(number_ + 1) + " is longer than " +
               std::to_string(max_line) + " bytes";
      return false;
    }
    const size_t offset = pos_;
    if (!Fill()) {
      if (!error_.empty()) return false;
      if (buffer_.size() == pos_) return false;  // the end, after a whole last line
      line.assign(buffer_, pos_, std::string::npos);
      pos_ = buffer_.size();
      if (ended) *ended = true;
      break;
    }
    searched -= offset - pos_;  // Fill moved what was left to the front
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  ++number_;
  return true;
}

std::vector<std::string_view> SplitLine(std::string_view line, char separator) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (size_t i = 0; i <= line.size(); ++i) {
    if (i == line.size() || line[i] == separator) {
      out.push_back(line.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

}  // namespace v6

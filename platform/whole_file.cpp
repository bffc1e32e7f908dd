// Writing a file whole or not at all, through a fresh file renamed over the old one.
#include "platform/whole_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/os.h"

namespace v6 {
namespace {

// The first number after "<file>.new-" in a leftover's name, or 0.
int LeftoverPid(const std::string& name, const std::string& prefix) {
  if (name.rfind(prefix, 0) != 0) return 0;
  const std::string digits = name.substr(prefix.size());
  if (digits.empty() || digits.size() > 9 ||
      digits.find_first_not_of("0123456789") != std::string::npos) {
    return 0;
  }
  return static_cast<int>(std::stol(digits));
}

// Whether someone holds the fresh file as their own: every writer locks its fresh file
// while it writes, so a leftover that can be locked is no one's.
bool HeldByAWriter(const std::string& path) {
  const int fd = OpenForReading(path);
  if (fd < 0) return errno != ENOENT;  // what cannot be looked at is left alone
  const bool held = !LockFile(fd, false);
  ::close(fd);
  return held;
}

}  // namespace

std::string FreshFileName(const std::string& path) {
  return path + ".new-" + std::to_string(ProcessId());
}

// A write that was cut off (the program killed, the machine stopped) leaves its fresh file
// "<file>.new-PID" beside the old one. Those of programs that no longer run are removed
// before the next write, so they never pile up; one of a copy still running is its own.
void RemoveLeftovers(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path p = FsPath(path);
  const std::string prefix = Utf8Path(p.filename()) + ".new-";
  std::error_code ec;
  for (fs::directory_iterator it(p.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    const int pid = LeftoverPid(Utf8Path(it->path().filename()), prefix);
    if (pid <= 0 || pid == ProcessId()) continue;
    if (ProcessEnded(pid) && !HeldByAWriter(Utf8Path(it->path()))) {
      std::error_code rm;
      fs::remove(it->path(), rm);
    }
  }
}

int OpenFreshFile(const std::string& path) {
  RemoveLeftovers(path);
  const int fd = OpenForUpdate(FreshFileName(path), true);
  if (fd >= 0) LockFile(fd, false);
  return fd;
}

WholeFileWriter::WholeFileWriter(std::string path, const FileCalls& calls)
    : path_(std::move(path)), temp_(FreshFileName(path_)), calls_(calls) {}

WholeFileWriter::~WholeFileWriter() {
  if (fd_ >= 0) {
    calls_.close(fd_);
    RemoveFile(temp_);
  }
}

std::optional<std::string> WholeFileWriter::Fail(int error) {
  if (fd_ >= 0) {
    calls_.close(fd_);
    fd_ = -1;
    RemoveFile(temp_);
  }
  failed_ = "Cannot write file \"" + path_ + "\": " + std::strerror(error);
  return failed_;
}

std::optional<std::string> WholeFileWriter::Open() {
  RemoveLeftovers(path_);
  fd_ = calls_.open(temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd_ < 0) {
    failed_ = "Cannot create file \"" + path_ + "\": " + std::strerror(errno);
    return failed_;
  }
  // Held while it is written, so that no other copy takes it for a leftover.
  LockFile(fd_, false);
  return std::nullopt;
}

std::optional<std::string> WholeFileWriter::Write(std::string_view bytes) {
  if (failed_) return failed_;
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = calls_.write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Fail(n < 0 ? errno : EIO);
    done += static_cast<size_t>(n);
  }
  return std::nullopt;
}

std::optional<std::string> WholeFileWriter::CopyFrom(int fd) {
  if (failed_) return failed_;
  if (::lseek(fd, 0, SEEK_SET) < 0) return Fail(errno);
  std::string chunk(size_t{1} << 18, '\0');
  for (;;) {
    const ssize_t n = ::read(fd, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(errno);
    if (n == 0) return std::nullopt;
    if (auto err = Write(std::string_view(chunk.data(), static_cast<size_t>(n)))) return err;
  }
}

std::optional<std::string> WholeFileWriter::Commit() {
  if (failed_) return failed_;
  if (calls_.fsync(fd_) != 0) return Fail(errno);
  const int fd = fd_;
  fd_ = -1;
  if (calls_.close(fd) != 0) {
    const int error = errno;
    RemoveFile(temp_);
    failed_ = "Cannot write file \"" + path_ + "\": " + std::strerror(error);
    return failed_;
  }
  if (calls_.rename(temp_.c_str(), path_.c_str()) != 0) {
    const int error = errno;
    RemoveFile(temp_);
    failed_ = "Cannot write file \"" + path_ + "\": " + std::strerror(error);
    return failed_;
  }
  return std::nullopt;
}

std::optional<std::string> WriteFileWhole(const std::string& path, std::string_view bytes,
                                          const FileCalls& calls) {
  WholeFileWriter writer(path, calls);
  if (auto err = writer.Open()) return err;
  if (auto err = writer.Write(bytes)) return err;
  return writer.Commit();
}

}  // namespace v6

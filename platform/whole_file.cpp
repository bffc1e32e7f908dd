// Writing a file whole or not at all, through a fresh file renamed over the old one.
#include "platform/whole_file.h"

#include <fcntl.h>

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
    if (pid > 0 && pid != ProcessId() && ProcessEnded(pid)) {
      std::error_code rm;
      fs::remove(it->path(), rm);
    }
  }
}

}  // namespace

std::optional<std::string> WriteFileWhole(const std::string& path, std::string_view bytes,
                                          const FileCalls& calls) {
  RemoveLeftovers(path);
  const std::string temp = path + ".new-" + std::to_string(ProcessId());
  const int fd = calls.open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return "Cannot create file \"" + path + "\": " + std::strerror(errno);
  auto fail = [&](int error) -> std::optional<std::string> {
    std::error_code ec;
    std::filesystem::remove(FsPath(temp), ec);
    return "Cannot write file \"" + path + "\": " + std::strerror(error);
  };
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = calls.write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : EIO;
      calls.close(fd);
      return fail(error);
    }
    done += static_cast<size_t>(n);
  }
  if (calls.fsync(fd) != 0) {
    const int error = errno;
    calls.close(fd);
    return fail(error);
  }
  if (calls.close(fd) != 0) return fail(errno);
  if (calls.rename(temp.c_str(), path.c_str()) != 0) return fail(errno);
  return std::nullopt;
}

}  // namespace v6

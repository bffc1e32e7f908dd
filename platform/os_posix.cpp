// The system calls of Linux (and other POSIX systems) behind platform/os.h.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "platform/os.h"
#include "platform/whole_file.h"

namespace v6 {

std::filesystem::path FsPath(const std::string& utf8) { return std::filesystem::path(utf8); }
std::string Utf8Path(const std::filesystem::path& path) { return path.string(); }

std::FILE* OpenCFile(const std::string& utf8, const char* mode) {
  return std::fopen(utf8.c_str(), mode);
}

int OpenForReading(const std::string& utf8) {
  return ::open(utf8.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

int OpenForWriting(const std::string& utf8) {
  return ::open(utf8.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

int OpenForUpdate(const std::string& utf8, bool truncate) {
  return ::open(utf8.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | (truncate ? O_TRUNC : 0), 0644);
}

bool LockFile(int fd, bool wait) {
  for (;;) {
    if (::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0) return true;
    if (!(wait && errno == EINTR)) return false;
  }
}

void RemoveFile(const std::string& utf8) { ::unlink(utf8.c_str()); }

int ProcessId() { return static_cast<int>(::getpid()); }

bool ProcessEnded(int pid) { return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

bool CanWriteFolder(const std::string& utf8) { return ::access(utf8.c_str(), W_OK) == 0; }

std::string ExecutablePath(const char* argv0) {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) exe = std::filesystem::absolute(argv0, ec);
  return exe.string();
}

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

std::tm LocalCalendarTime(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  return local;
}

TimeOfDay LocalTimeOfDay() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  std::tm local{};
  const time_t secs = tv.tv_sec;
  localtime_r(&secs, &local);
  return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(tv.tv_usec / 1000)};
}

const FileCalls& SystemFileCalls() {
#ifdef __EMSCRIPTEN__
  // In the web page the files live in memory and the page copies them into IndexedDB as a
  // whole (each second and as the page is left); a sync of one file would hand the thread
  // back to the browser in the middle of a save.
  constexpr auto sync = [](int) { return 0; };
#else
  constexpr auto sync = ::fsync;
#endif
  static const FileCalls calls{[](const char* path, int flags, mode_t mode) {
                                 return ::open(path, flags | O_CLOEXEC, mode);
                               },
                               ::write, sync, ::close, ::rename};
  return calls;
}

}  // namespace v6

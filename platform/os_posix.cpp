// The system calls of Linux (and other POSIX systems) behind platform/os.h.
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "platform/os.h"
#include "platform/whole_file.h"

namespace v6 {
namespace {

// $HOME, else the password database's home of this user; "" when neither names one.
std::string HomeFolder() {
  if (const char* env = std::getenv("HOME"); env && env[0] == '/') return env;
  std::vector<char> buffer(16384);
  passwd pw{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir && found->pw_dir[0] == '/') {
    return found->pw_dir;
  }
  return "";
}

// An absolute XDG variable, else the home's folder under it.
std::string XdgBase(const char* variable, const char* under_home, bool home_from_passwd) {
  if (const char* xdg = std::getenv(variable); xdg && xdg[0] == '/') return xdg;
  std::string home;
  if (home_from_passwd) {
    home = HomeFolder();
  } else if (const char* env = std::getenv("HOME"); env && env[0] == '/') {
    home = env;
  }
  return home.empty() ? "" : home + under_home;
}

}  // namespace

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

int ProcessId() { return static_cast<int>(::getpid()); }

bool ProcessEnded(int pid) { return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

bool CanWriteFolder(const std::string& utf8) { return ::access(utf8.c_str(), W_OK) == 0; }

// The records' folder has always looked the home up in the password database when $HOME
// is unset; the window's settings have only ever followed $HOME.
std::string UserDataBase() { return XdgBase("XDG_DATA_HOME", "/.local/share", true); }
std::string UserConfigBase() { return XdgBase("XDG_CONFIG_HOME", "/.config", false); }

std::string ExecutablePath(const char* argv0) {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) exe = std::filesystem::absolute(argv0, ec);
  return exe.string();
}

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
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
  static const FileCalls calls{
      [](const char* path, int flags, mode_t mode) { return ::open(path, flags | O_CLOEXEC, mode); },
      ::write, ::fsync, ::close, ::rename};
  return calls;
}

}  // namespace v6

// The calls of Windows behind platform/os.h and the whole write's system calls: names in
// UTF-8 go through the wide-character API, files are opened in binary mode and not
// inherited, and a fresh file takes the old one's name with MoveFileExW, which replaces it
// and returns only once the move is on disk.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cerrno>
#include <cwchar>

#include "platform/os.h"
#include "platform/whole_file.h"

namespace v6 {
namespace {

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string Utf8(const wchar_t* wide, size_t size) {
  if (size == 0) return {};
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(size), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(size), out.data(), n, nullptr, nullptr);
  return out;
}

// The errno closest to a failed call's Windows error, so that the message names the reason.
int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    default:
      return EIO;
  }
}

int WideOpen(const char* path, int flags) {
  return ::_wopen(Wide(path).c_str(), flags | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

}  // namespace

std::filesystem::path FsPath(const std::string& utf8) { return std::filesystem::path(Wide(utf8)); }

std::string Utf8Path(const std::filesystem::path& path) {
  const std::wstring& w = path.native();
  return Utf8(w.data(), w.size());
}

std::FILE* OpenCFile(const std::string& utf8, const char* mode) {
  return ::_wfopen(Wide(utf8).c_str(), Wide(mode).c_str());
}

int OpenForReading(const std::string& utf8) { return WideOpen(utf8.c_str(), _O_RDONLY); }

int OpenForWriting(const std::string& utf8) {
  return WideOpen(utf8.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC);
}

int OpenForUpdate(const std::string& utf8, bool truncate) {
  return WideOpen(utf8.c_str(), _O_RDWR | _O_CREAT | (truncate ? _O_TRUNC : 0));
}

// Windows' locks bar reads and writes of what they cover, so the lock is taken on one byte
// far past the end of any file the game writes, where nobody reads.
bool LockFile(int fd, bool wait) {
  const HANDLE h = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  if (h == INVALID_HANDLE_VALUE) return false;
  OVERLAPPED at{};
  at.Offset = 0xFFFFFFFE;
  at.OffsetHigh = 0x7FFFFFFF;
  const DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
  return LockFileEx(h, flags, 0, 1, 0, &at) != 0;
}

void RemoveFile(const std::string& utf8) { ::_wunlink(Wide(utf8).c_str()); }

int ProcessId() { return static_cast<int>(GetCurrentProcessId()); }

bool ProcessEnded(int pid) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (!process) return GetLastError() == ERROR_INVALID_PARAMETER;  // no such process
  const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
}

// Windows' access() says nothing of a folder's rights, so a file is made there and removed.
bool CanWriteFolder(const std::string& utf8) {
  const std::wstring probe =
      Wide(utf8) + L"\\.v6-write-test-" + std::to_wstring(GetCurrentProcessId());
  HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

std::string ExecutablePath(const char* argv0) {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (n == 0) return argv0;
    if (n < name.size()) return Utf8(name.data(), n);
    name.resize(name.size() * 2);
  }
}

// The narrow argv of Windows is in the local code page, which cannot hold every name; the
// wide command line can.
std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  int n = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &n);
  if (!wide) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back(Utf8(wide[i], std::wcslen(wide[i])));
  LocalFree(wide);
  return out;
}

std::tm LocalCalendarTime(std::time_t when) {
  std::tm local{};
  localtime_s(&local, &when);
  return local;
}

TimeOfDay LocalTimeOfDay() {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  return {t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

const FileCalls& SystemFileCalls() {
  static const FileCalls calls{
      [](const char* path, int flags, mode_t) { return WideOpen(path, flags); },
      [](int fd, const void* bytes, size_t count) -> ssize_t {
        const unsigned n = count > (1u << 30) ? (1u << 30) : static_cast<unsigned>(count);
        return ::_write(fd, bytes, n);
      },
      [](int fd) { return ::_commit(fd); }, [](int fd) { return ::_close(fd); },
      [](const char* from, const char* to) {
        if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
          return 0;
        }
        errno = ErrnoOf(GetLastError());
        return -1;
      }};
  return calls;
}

}  // namespace v6

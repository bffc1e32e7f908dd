// What differs between the systems the game runs on, behind one set of calls: file names,
// opening and locking files, processes, the executable and its command line, the clock of
// the day. (The user's folders are platform/user_folders.h.) The build compiles os_posix.cpp on
// Linux and os_windows.cpp on Windows; everything else is the same code on both.
#pragma once

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace v6 {

// File names are UTF-8 everywhere in the game. FsPath makes the system's own name of one
// (on Windows its wide characters, so that 記録.txt is created with its name); Utf8Path
// turns one back.
std::filesystem::path FsPath(const std::string& utf8);
std::string Utf8Path(const std::filesystem::path& path);

// std::fopen of a UTF-8 name; the mode says "b" where bytes are to pass unchanged.
std::FILE* OpenCFile(const std::string& utf8, const char* mode);
// A file descriptor for reading, opened without waiting (a pipe with no writer does not
// hold the open) and in binary mode; -1 with errno on failure.
int OpenForReading(const std::string& utf8);
// A fresh file for writing (created or truncated, binary, not inherited); -1 with errno.
int OpenForWriting(const std::string& utf8);
// A file for reading and writing, created when missing and emptied when `truncate`; -1
// with errno.
int OpenForUpdate(const std::string& utf8, bool truncate);
// Takes the lock of an open file as this process's own until the file is closed, waiting
// for another holder to let go when `wait` (on Linux flock, on Windows LockFileEx on a byte
// far past any file's end, so that reads and writes through other handles are not barred).
// True when it is held.
bool LockFile(int fd, bool wait);
// Removes a file, if it can.
void RemoveFile(const std::string& utf8);

// This process's id, and whether the process of that id has ended (a leftover file of a
// save it cut off may then be removed).
int ProcessId();
bool ProcessEnded(int pid);

// Whether this process may create files in the folder.
bool CanWriteFolder(const std::string& utf8);

// The running executable's full name (argv0 when the system does not say).
std::string ExecutablePath(const char* argv0);
// The command line's arguments in UTF-8, the program's name first.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// The calendar's local time of an instant.
std::tm LocalCalendarTime(std::time_t when);

// The local time of day now.
struct TimeOfDay {
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};
TimeOfDay LocalTimeOfDay();

}  // namespace v6

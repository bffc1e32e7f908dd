/*
 * Makes temporary folders for the tests, moves whole files in and out of strings as raw bytes, and
 * copies a program into a folder of its own. TempDir enters each folder in one shared list, a
 * function-local static whose destructor deletes them at normal exit. ExeAnyoneCanRun gets its
 * folder from TempDir, so its copies go with the rest.
 */
#include "tests/test_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "platform/os.h"

namespace v6test {
namespace {
struct TempDirs {
  std::vector<std::string> dirs;
  ~TempDirs() {
    for (const auto& d : dirs) {
      // Taking an error code keeps a failed removal from throwing out of the destructor, which
      // would end the process.
      std::error_code ec;
      std::filesystem::remove_all(d, ec);
    }
  }
};
TempDirs& Dirs() {
  static TempDirs t;
  return t;
}
}  // namespace

std::string TempDir(const std::string& tag) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / ("v6_" + tag + "_XXXXXX")).string();
#ifdef _WIN32
  // No mkdtemp: the first free name of a counted series is taken by making it.
  static int serial = 0;
  std::string dir = pattern;
  for (int tries = 0; tries < 1000; ++tries) {
    // The six X's are cut off and replaced: "v6_exe_XXXXXX" in process 41 becomes "v6_exe_41_1".
    const std::string name = pattern.substr(0, pattern.size() - 6) + std::to_string(::getpid()) +
                             "_" + std::to_string(++serial);
    std::error_code ec;
    if (std::filesystem::create_directory(name, ec)) {
      dir = name;
      break;
    }
  }
#else
  // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated copy.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  const char* made = mkdtemp(buf.data());
  std::string dir = made ? made : pattern;
#endif
  Dirs().dirs.push_back(dir);
  return dir;
}

std::string FixturePath(const std::string& name) {
  return std::string(V6_TEST_FIXTURES) + "/" + name;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(v6::FsPath(path), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(v6::FsPath(path), std::ios::binary);
  out << text;
}

std::string ExeAnyoneCanRun(const std::string& exe) {
  static std::map<std::string, std::string> copies;
  auto [it, fresh] = copies.try_emplace(exe);
  if (fresh) {
    const std::string dir = TempDir("exe");
    ::chmod(dir.c_str(), 0755);
    it->second = dir + "/" + std::filesystem::path(exe).filename().string();
    std::error_code ec;
    std::filesystem::copy_file(exe, it->second, ec);
    ::chmod(it->second.c_str(), 0755);
  }
  return it->second;
}

}  // namespace v6test

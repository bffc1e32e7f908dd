#include "tests/test_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace v6test {
namespace {
struct TempDirs {
  std::vector<std::string> dirs;
  ~TempDirs() {
    for (const auto& d : dirs) {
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
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  const char* made = mkdtemp(buf.data());
  std::string dir = made ? made : pattern;
  Dirs().dirs.push_back(dir);
  return dir;
}

std::string FixturePath(const std::string& name) {
  return std::string(V6_TEST_FIXTURES) + "/" + name;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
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

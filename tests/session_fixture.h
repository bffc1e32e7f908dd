// A headless session over a fresh program folder with empty records, for tests that drive
// the real form command by command.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "app/headless.h"
#include "tests/test_support.h"

namespace v6test {

inline std::string RootWithRecords(const std::string& tag) {
  const std::string root = TempDir(tag);
  std::filesystem::create_directories(root + "/dat");
  std::filesystem::create_directories(root + "/cg");
  std::string my;
  for (int i = 0; i < 24; ++i) my += i == 2 ? "\r\n" : "0\r\n";
  WriteText(root + "/dat/my.dat", my);
  WriteText(root + "/dat/name.dat", "");
  return root;
}

struct Session {
  explicit Session(const std::string& root, uint32_t seed = 1,
                   v6::content::Language language = v6::content::Language::Japanese)
      : s({root, seed, nullptr, language}, &log) {
    s.Start();
  }
  // Runs script lines separated by newlines; fails the test on a line it cannot run.
  void Run(const std::string& lines) {
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) {
      std::string error;
      ASSERT_TRUE(s.Run(line, &error)) << line << ": " << error;
    }
  }
  // The log lines written since the last call.
  std::string NewLog() {
    std::string all = log.str();
    std::string fresh = all.substr(seen);
    seen = all.size();
    return fresh;
  }
  v6::Form1& form() { return s.form(); }
  v6::World& world() { return s.form().world; }
  std::ostringstream log;
  size_t seen = 0;
  v6::HeadlessSession s;
};

}  // namespace v6test

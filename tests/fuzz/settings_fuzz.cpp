// Fuzzes the reading of the window's settings file: whatever it holds, the window gets a
// size it can open at, and settings read without a complaint write back to a file that
// reads as the same.
#include <cstdlib>

#include "platform/display_settings.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = v6fuzz::Scratch() + "/settings.txt";
  static const std::string again = v6fuzz::Scratch() + "/again/settings.txt";
  v6fuzz::WriteBytes(path, data, size);
  std::string problem;
  const v6::DisplaySettings s = v6::ReadDisplaySettings(path, &problem);
  if (s.scale < 1 || s.scale > 8) std::abort();
  if (!problem.empty()) {
    if (s != v6::DisplaySettings{}) std::abort();  // a broken file gives the defaults
    return 0;
  }
  std::string error;
  if (!v6::WriteDisplaySettings(again, s, &error)) std::abort();
  std::string problem_again;
  if (v6::ReadDisplaySettings(again, &problem_again) != s || !problem_again.empty()) std::abort();
  return 0;
}

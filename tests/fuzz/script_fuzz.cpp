// Fuzzes the headless host's script reader: every line is read and run against the real
// form, as `--headless SCRIPT` does, `set` lines at any value included (every value a
// script can set wraps as the game's integers do). Two kinds of line are tamed first, since
// what they do is right but useless here: the ticks of all `tick` and `answer` lines
// together are held to a few hundred (a long script is no fault), and `dump` and `shot`
// write into the scratch folder whatever path they name.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "app/headless.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The most ticks one script runs: enough to reach a run and play in it, few enough to
// stay quick.
constexpr long long kMostTicks = 300;

std::string Tame(const std::string& script, const std::string& scratch) {
  std::string out;
  long long ticks_left = kMostTicks;
  std::istringstream in(script);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string op, arg;
    words >> op >> arg;
    if (op == "dump" || op == "shot") {
      line = op + " " + scratch + "/out";
    } else if (op == "tick" || op == "answer") {
      std::vector<std::string> w;
      std::istringstream all(line);
      for (std::string x; all >> x;) w.push_back(x);
      const size_t count_at = op == "tick" ? 1 : 2;
      if (w.size() > count_at) {
        // Read as the host reads it; what it would refuse is left for it to refuse.
        char* end = nullptr;
        errno = 0;
        const long long n = std::strtoll(w[count_at].c_str(), &end, 10);
        if (*end == '\0' && errno == 0 && n > 0) {
          const long long run = std::min(n, ticks_left);
          ticks_left -= run;
          w[count_at] = std::to_string(run);
        }
      } else if (op == "tick") {
        if (ticks_left == 0) w.push_back("0");
        ticks_left = std::max(0LL, ticks_left - 1);
      }
      line.clear();
      for (const std::string& x : w) line += x + " ";
    }
    out += line + "\n";
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string root = [] {
    const std::string r = v6fuzz::Scratch() + "/script";
    std::filesystem::create_directories(r + "/dat");
    std::filesystem::create_directories(r + "/cg");
    return r;
  }();
  const std::string script = root + "/script.txt";
  const std::string text = Tame(std::string(reinterpret_cast<const char*>(data), size), root);
  v6fuzz::WriteBytes(script, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  std::error_code ec;
  std::filesystem::remove(root + "/dat/my.dat", ec);  // every run starts from no records

  v6::HeadlessOptions options;
  options.form.root = root;
  options.form.seed = 1;
  options.script = script;
  options.log = root + "/log.txt";
  const int code = v6::RunHeadless(options);
  if (code != 0 && code != 2) std::abort();
  return 0;
}

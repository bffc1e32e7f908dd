// Fuzzes the headless host's script reader: every line is read and run against the real
// form, as `--headless SCRIPT` does. Three kinds of line are tamed first, since what they do
// is right but useless here: counts of ticks and box ticks above 5 become 5 (a long script
// is no fault), `dump` and `shot` write into the scratch folder whatever path they name,
// and a `set` line that the host would carry out is dropped (it pokes any integer of the
// state directly, for tests that mean to); one it would refuse stays.
#include <cstdlib>
#include <filesystem>
#include <span>
#include <sstream>
#include <vector>

#include "app/headless.h"
#include "app/state_names.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Whether `set NAME VALUE` names a state the host knows and a value it reads.
bool WouldSet(const std::string& line) {
  std::istringstream words(line);
  std::string op, name, value;
  words >> op >> name >> value;
  bool known = false;
  const auto look = [&](std::span<const v6::StateName> names, const std::string& n) {
    for (const v6::StateName& s : names) known = known || n == s.name;
  };
  if (name.rfind("globals.", 0) == 0) look(v6::GlobalNames(), name.substr(8));
  if (name.rfind("my.", 0) == 0) look(v6::MyNames(), name.substr(3));
  char* end = nullptr;
  std::strtoll(value.c_str(), &end, 10);
  return known && !value.empty() && *end == '\0';
}

std::string Tame(const std::string& script, const std::string& scratch) {
  std::string out;
  std::istringstream in(script);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string op, arg;
    words >> op >> arg;
    if (op == "set" && WouldSet(line)) continue;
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
        const long long n = std::strtoll(w[count_at].c_str(), &end, 10);
        if (*end == '\0' && n > 5) w[count_at] = "5";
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

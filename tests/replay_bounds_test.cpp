// Replays and scripts from outside, which cannot hurt: crafted replays are refused with
// their reason or play, in little memory and time; a pipe, an endless device or a huge
// file in place of a replay or script is refused at once; a session of hours is kept
// whole and verifies, its memory as flat as a short one's.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/form.h"
#include "app/replay_file.h"
#include "app/state_names.h"
#include "tests/session_fixture.h"
#include "tests/test_support.h"

namespace v6 {
namespace {

namespace fs = std::filesystem;

const std::string kBuild = V6_BUILD_DIR;

#if defined(__SANITIZE_ADDRESS__)
// The sanitizers reserve terabytes of address space and multiply memory and time.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

struct Ran {
  int status = -1;  // the exit code, or -1 when it did not end by itself
  int64_t peak_kb = 0;
  std::string said;  // its standard output and error
};

// Runs the game with `args` in a child bounded to `memory_mb` of memory (not under the
// sanitizers) and `cpu_s` seconds of CPU; waits for it at most a generous
// minute of wall time (the machine is shared), then stops it.
Ran RunGame(const std::vector<std::string>& args, int memory_mb, int cpu_s) {
  const std::string out = v6test::TempDir("bounds_out") + "/said.txt";
  std::vector<std::string> argv{V6_GAME_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (!kSanitized) {
      // The memory it may write to (reserved address space that is never written, such as
      // a thread's malloc arena, is not counted).
      const rlim_t bytes = static_cast<rlim_t>(memory_mb) << 20;
      rlimit data{bytes, bytes};
      ::setrlimit(RLIMIT_DATA, &data);
    } else {
      // Freed memory is not held back for the sanitizer's checks, so that the peak is the
      // program's own.
      const char* old = std::getenv("ASAN_OPTIONS");
      const std::string options = std::string(old ? old : "") + ":quarantine_size_mb=0";
      ::setenv("ASAN_OPTIONS", options.c_str(), 1);
    }
    rlimit cpu{static_cast<rlim_t>(cpu_s), static_cast<rlim_t>(cpu_s)};
    ::setrlimit(RLIMIT_CPU, &cpu);
    std::FILE* f = std::fopen(out.c_str(), "w");
    if (f) {
      ::dup2(fileno(f), 1);
      ::dup2(fileno(f), 2);
    }
    std::vector<char*> a;
    for (const std::string& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    ::execv(a[0], a.data());
    ::_exit(127);
  }
  Ran r;
  int status = 0;
  rusage use{};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    const pid_t got = ::wait4(pid, &status, WNOHANG, &use);
    if (got == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::wait4(pid, &status, 0, &use);
      ADD_FAILURE() << "the game did not end within a minute";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
  r.peak_kb = use.ru_maxrss;
  r.said = v6test::ReadText(out);
  return r;
}

Replay Parsed(const std::string& bytes) {
  auto parsed = ParseReplay(bytes);
  if (auto* error = std::get_if<std::string>(&parsed)) {
    ADD_FAILURE() << *error;
    return {};
  }
  return std::get<Replay>(parsed);
}

// The stored paused run with one `set` put in after its hundredth tick.
std::string PauseRunSetting(const std::string& name, int64_t value) {
  Replay r = Parsed(v6test::ReadText(v6test::FixturePath("replay/pause.v6r")));
  int ticks = 0;
  for (size_t i = 0; i < r.events.size(); ++i) {
    if (r.events[i].op == ReplayOp::Tick && ++ticks == 100) {
      ReplayEvent set;
      set.op = ReplayOp::Set, set.text = name, set.a = value;
      r.events.insert(r.events.begin() + static_cast<long>(i), set);
      break;
    }
  }
  return FormatReplay(r);
}

TEST(ReplayBounds, CraftedReplaysAndThingsInPlaceOfFilesAreRefusedOrPlayInLittleMemory) {
  if (!fs::exists(kBuild + "/cg/my.bmp")) GTEST_SKIP() << "the build has no generated pictures";
  const std::string dir = v6test::TempDir("bounds");
  struct Case {
    const char* what;
    std::function<std::string()> make;  // the path to read
    const char* option;                 // --verify-replay or --headless
    int status;                         // 1: played and went astray, 2: refused
    const char* says;
    int cpu_s;  // CPU seconds it may take (five times more under the sanitizers)
  };
  const auto file = [&](const std::string& name, const std::string& bytes) {
    v6test::WriteText(dir + "/" + name, bytes);
    return dir + "/" + name;
  };
  const Case cases[] = {
      {"bombs at the limit",
       [&] { return file("bombs.v6r", PauseRunSetting("my.bombs", 2147483647)); },
       "--verify-replay", 1, "went astray", 5},
      {"energy at the limit",
       [&] { return file("energy.v6r", PauseRunSetting("my.energy", 2147483647)); },
       "--verify-replay", 1, "went astray", 5},
      {"energy and its maximum at the limit",
       [&] { return file("energy_max.v6r", PauseRunSetting("my.energy_max", 2147483647)); },
       "--verify-replay", 1, "went astray", 5},
      {"a bomb count past 32 bits",
       [&] { return file("wide.v6r", PauseRunSetting("my.bombs", 99999999999LL)); },
       "--verify-replay", 1, "went astray", 5},
      {"the timer's interval at the limit",
       [&] { return file("interval.v6r", PauseRunSetting("globals.timer_interval", 2147483647)); },
       "--verify-replay", 2, "line 466: the timer's interval 2147483647 is outside 0 to 1000", 5},
      {"a script setting the timer's interval beyond a second",
       [&] { return file("interval.txt", "tick\nset globals.timer_interval 1001\ntick\n"); },
       "--headless", 2, "script line 2: the timer's interval 1001 is outside 0 to 1000", 5},
      {"a pipe as the replay",
       [&] {
         EXPECT_EQ(::mkfifo((dir + "/pipe.v6r").c_str(), 0644), 0);
         return dir + "/pipe.v6r";
       },
       "--verify-replay", 2, "not a plain file", 1},
      {"a pipe as the script",
       [&] {
         EXPECT_EQ(::mkfifo((dir + "/pipe.txt").c_str(), 0644), 0);
         return dir + "/pipe.txt";
       },
       "--headless", 2, "not a plain file", 1},
      {"/dev/zero as the replay", [] { return std::string("/dev/zero"); }, "--verify-replay", 2,
       "not a plain file", 1},
      {"/dev/zero as the script", [] { return std::string("/dev/zero"); }, "--headless", 2,
       "not a plain file", 1},
      {"a folder as the replay", [&] { return dir; }, "--verify-replay", 2, "not a plain file", 1},
      {"a replay of 600 MB",
       [&] {
         // Sparse: it takes no room on the disk, and it is deleted with the folder.
         const std::string big = file("big.v6r", std::string(kReplayMagic) + "\n");
         fs::resize_file(big, uint64_t{600} << 20);
         return big;
       },
       "--verify-replay", 2, "too large (629145600 bytes, at most 536870912)", 1},
      {"a script of 600 MB",
       [&] {
         const std::string big = file("big.txt", "tick\n");
         fs::resize_file(big, uint64_t{600} << 20);
         return big;
       },
       "--headless", 2, "too large", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = c.make();
    const Ran r = RunGame({"--root", kBuild, c.option, path}, 100, c.cpu_s * (kSanitized ? 5 : 1));
    EXPECT_EQ(r.status, c.status) << r.said;
    EXPECT_NE(r.said.find(c.says), std::string::npos) << r.said;
    if (!kSanitized) {
      EXPECT_LT(r.peak_kb, 100 << 10);
    }
  }
  fs::remove(dir + "/big.v6r");
  fs::remove(dir + "/big.txt");
}

// A session of three hours on the title with the mouse moving all the while, 250 moves a
// second (about 3.2 million events, past what a replay used to hold in memory): its replay
// is kept whole and verifies, and neither the session nor its verification takes more
// memory than a session of a minute. Under the sanitizers, twenty minutes.
TEST(ReplayBounds, ASessionOfHoursIsKeptWholeAndVerifiesInTheMemoryOfAShortOne) {
  if (!fs::exists(kBuild + "/cg/my.bmp")) GTEST_SKIP() << "the build has no generated pictures";
  const auto session = [&](int seconds) {
    const std::string root = v6test::RootWithRecords("hours");
    fs::copy(kBuild + "/cg", root + "/cg",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::mt19937 rng(static_cast<uint32_t>(seconds));
    std::string script = "tick\n";
    {
      std::FILE* f = std::fopen((root + "/script.txt").c_str(), "w");
      std::fputs(script.c_str(), f);
      for (int s = 0; s < seconds; ++s) {
        for (int i = 0; i < 250; ++i)
          std::fprintf(f, "move %u %u\n", unsigned(rng() % 620), unsigned(rng() % 650));
        std::fputs("tick 13\n", f);  // the window's pace: a tick every 76 ms
      }
      std::fclose(f);
    }
    const Ran played =
        RunGame({"--root", root, "--seed", "1", "--headless", root + "/script.txt"}, 200, 600);
    EXPECT_EQ(played.status, 0) << played.said;
    fs::remove(root + "/script.txt");
    const std::string replay = root + "/replays/last.v6r";
    const Ran verified = RunGame({"--root", kBuild, "--verify-replay", replay}, 200, 600);
    EXPECT_EQ(verified.status, 0) << verified.said;
    struct Out {
      Ran played, verified;
      uintmax_t bytes;
    } out{played, verified, fs::file_size(replay)};
    return out;
  };
  const int seconds = kSanitized ? 20 * 60 : 3 * 3600;
  const auto one_minute = session(60);
  const auto hours = session(seconds);
  const int64_t ticks = 1 + int64_t{13} * seconds;
  EXPECT_NE(hours.verified.said.find("over " + std::to_string(ticks) + " ticks"), std::string::npos)
      << hours.verified.said;
  EXPECT_GT(hours.bytes, uintmax_t{250} * 12 * seconds);  // every move is in it
  // Flat: what a long session adds is no more than a few megabytes of slack.
  EXPECT_LT(hours.played.peak_kb, one_minute.played.peak_kb + (8 << 10));
  EXPECT_LT(hours.verified.peak_kb, one_minute.verified.peak_kb + (8 << 10));
  std::cout << "[ figures  ] " << seconds << " s: replay " << (hours.bytes >> 20) << " MB, peak "
            << hours.played.peak_kb / 1024 << " MB recording and " << hours.verified.peak_kb / 1024
            << " MB verifying; one minute: " << one_minute.played.peak_kb / 1024 << " and "
            << one_minute.verified.peak_kb / 1024 << " MB\n";
}

// Every integer a script or replay can set, at each extreme a 32-bit value has (and one
// past 32 bits), on the title and in a run with every weapon going: the game goes on with
// no undefined behaviour (the sanitizer build stops at any) and its status texts stay a
// label's size.
TEST(ReplayBounds, ExtremeSetValuesPlayOnWithNoUndefinedBehaviour) {
  const int64_t values[] = {INT32_MAX, INT32_MIN, -1, int64_t{1} << 40};
  std::vector<std::string> names;
  for (const StateName& s : GlobalNames()) names.push_back(std::string("globals.") + s.name);
  for (const StateName& s : MyNames()) names.push_back(std::string("my.") + s.name);
  const std::string root = v6test::RootWithRecords("extreme");
  int sessions = 0;
  for (const std::string& full : names) {
    for (int64_t value : values) {
      int64_t v = value;
      if (!RefusedSet(full, v).empty()) v = v < 0 ? 0 : kLongestSetInterval;
      SCOPED_TRACE(full + " " + std::to_string(v));
      v6test::Session s(root, 7);
      const std::string set = "set " + full + " " + std::to_string(v) + "\n";
      s.Run(set + "tick 30\ndown Enter\nup Enter\ntick\ndown Enter\nup Enter\ntick 3\n" + set +
            "down Z\ndown X\ndown Left\ntick 40\ndown C\nup C\n" + set + "tick 40\nup Left\n" +
            "down Right\ntick 40\nclose");
      EXPECT_LT(s.form().c.state_l->text.size(), size_t{4096});
      ++sessions;
    }
  }
  std::cout << "[ figures  ] " << sessions << " sessions, " << names.size() << " names\n";
}

}  // namespace
}  // namespace v6

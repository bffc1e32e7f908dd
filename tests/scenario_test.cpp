// A whole run replayed from a seed and a key script: the frame's random draws, drawing
// included, come in a fixed order, so the dump and the screenshot are the same on every
// run and match the stored ones. V6_REGENERATE=1 rewrites the stored files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/session_fixture.h"
#include "tests/test_support.h"

namespace {

struct Replay {
  std::string dump, shot, log;
};

Replay RunScenario(const std::string& name = "run", uint32_t seed = 31337) {
  const std::string root = v6test::RootWithRecords("scenario");
  const std::string build_cg = std::string(V6_BUILD_DIR) + "/cg";
  std::filesystem::copy(
      build_cg, root + "/cg",
      std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive);
  const std::string dir = v6test::TempDir("replay");
  std::string script = v6test::ReadText(v6test::FixturePath("scenario/" + name + ".txt"));
  script += "dump " + dir + "/d.json\nshot " + dir + "/s.png\n";
  v6test::WriteText(dir + "/script.txt", script);
  const std::string cmd = "timeout 120 " + std::string(V6_GAME_EXE) + " --root '" + root +
                          "' --seed " + std::to_string(seed) + " --headless '" + dir +
                          "/script.txt' --log '" + dir + "/log.txt' > /dev/null 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  return {v6test::ReadText(dir + "/d.json"), v6test::ReadText(dir + "/s.png"),
          v6test::ReadText(dir + "/log.txt")};
}

TEST(Scenario, SameSeedAndKeysGiveTheSameRunAsStored) {
  if (!std::filesystem::exists(std::string(V6_BUILD_DIR) + "/cg/my.bmp")) {
    GTEST_SKIP() << "the build has no generated pictures";
  }
  const Replay first = RunScenario();
  const Replay second = RunScenario();
  ASSERT_FALSE(first.dump.empty());
  EXPECT_EQ(first.dump, second.dump);
  EXPECT_EQ(first.shot, second.shot);
  EXPECT_EQ(first.log, second.log);
  // The run did happen: shouts and shots were fired and the barrier was raised twice.
  EXPECT_NE(first.dump.find("\"shouts\":[{"), std::string::npos);
  size_t barriers = 0;
  for (size_t p = first.log.find("sound 3 up.wav"); p != std::string::npos;
       p = first.log.find("sound 3 up.wav", p + 1)) {
    ++barriers;
  }
  EXPECT_EQ(barriers, 2u);

  const std::string stored_dump = v6test::FixturePath("scenario/run.json");
  const std::string stored_shot = v6test::FixturePath("scenario/run.png");
  if (std::getenv("V6_REGENERATE")) {
    v6test::WriteText(stored_dump, first.dump);
    v6test::WriteText(stored_shot, first.shot);
  }
  EXPECT_EQ(first.dump, v6test::ReadText(stored_dump))
      << "rerun with V6_REGENERATE=1 after a deliberate change";
  EXPECT_EQ(first.shot, v6test::ReadText(stored_shot));
}

// Fights of stage 0 stored in full: one with shouts and X held from the start (X raises the
// barrier while energy lasts, so no shot is fired), one with held shots and no shout, so
// that every enemy it downs is hit by shots.
TEST(Scenario, StageZeroFightsScoreAsStored) {
  if (!std::filesystem::exists(std::string(V6_BUILD_DIR) + "/cg/my.bmp")) {
    GTEST_SKIP() << "the build has no generated pictures";
  }
  struct Fight {
    const char* name;
    uint32_t seed;
    int min_score, min_level, min_combo, stage_frame;
  };
  const Fight fights[] = {
      {"stage0", 11, 51, 1, 11, 1000},  // to the boss waiting at the end of the schedule
      {"shots", 31337, 501, 3, 101, 600},
  };
  for (const Fight& f : fights) {
    SCOPED_TRACE(f.name);
    const Replay first = RunScenario(f.name, f.seed);
    const Replay second = RunScenario(f.name, f.seed);
    ASSERT_FALSE(first.dump.empty());
    EXPECT_EQ(first.dump, second.dump);
    EXPECT_EQ(first.log, second.log);
    // The fight moved the numbers a player watches: points, a level or more, a long combo.
    auto number = [&](const std::string& key) {
      const size_t at = first.dump.find("\"" + key + "\":");
      EXPECT_NE(at, std::string::npos) << key;
      return at == std::string::npos ? 0 : std::stoi(first.dump.substr(at + key.size() + 3));
    };
    EXPECT_GE(number("score"), f.min_score);
    EXPECT_GE(number("level"), f.min_level);
    EXPECT_GE(number("max_combo"), f.min_combo);
    EXPECT_EQ(number("stage_frame"), f.stage_frame);
    EXPECT_NE(first.log.find("sound 1 bom.wav"), std::string::npos);  // a level-up's blast

    const std::string stored = v6test::FixturePath("scenario/" + std::string(f.name) + ".json");
    if (std::getenv("V6_REGENERATE")) v6test::WriteText(stored, first.dump);
    EXPECT_EQ(first.dump, v6test::ReadText(stored))
        << "rerun with V6_REGENERATE=1 after a deliberate change";
  }
}

}  // namespace

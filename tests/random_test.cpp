// The one random generator: its sequence is part of the game's rules.
#include "sim/random.h"

#include <gtest/gtest.h>

namespace v6 {
namespace {

TEST(Random, FollowsTheLinearCongruentialSequence) {
  Random r(0);
  const int32_t first[] = {0, 31, 861, 202, 272};
  for (int32_t expected : first) EXPECT_EQ(r.R(1000), expected);
  for (int i = 5; i < 9999; ++i) r.R(1000);
  EXPECT_EQ(r.R(1000), 129);  // the 10000th draw
  EXPECT_EQ(r.seed(), 554857712u);
}

TEST(Random, EveryDrawAdvancesTheSeedAndStaysInRange) {
  Random r(7);
  const uint32_t before = r.seed();
  EXPECT_EQ(r.R(0), 0);
  EXPECT_NE(r.seed(), before);
  for (int i = 0; i < 2000; ++i) {
    const int32_t v = r.R(11);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 11);
  }
}

TEST(Random, SeedFromTimeOfDayCountsMilliseconds) {
  EXPECT_EQ(Random::SeedFromTimeOfDay(0, 0, 0, 0), 0u);
  EXPECT_EQ(Random::SeedFromTimeOfDay(1, 2, 3, 4), 3723004u);
  EXPECT_EQ(Random::SeedFromTimeOfDay(23, 59, 59, 999), 86399999u);
}

}  // namespace
}  // namespace v6

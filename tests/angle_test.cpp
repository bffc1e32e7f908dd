// The game's turns: the tabled angles give exactly what the arithmetic gives, at the
// tables' ends and past them, for both of the game's values of pi.
#include "sim/angle.h"

#include <gtest/gtest.h>

namespace v6 {
namespace {

TEST(GameTurn, TablesMatchTheArithmeticBitForBit) {
  for (const double pi : {3.1415, 3.14}) {
    for (int32_t d = -1200; d <= 1200; ++d) {
      const Turn tabled = GameTurn(d, pi), worked = TurnOf(d, pi);
      ASSERT_EQ(tabled.cos, worked.cos) << d << " degrees, pi " << pi;
      ASSERT_EQ(tabled.sin, worked.sin) << d << " degrees, pi " << pi;
    }
  }
  // The game's pi is not the true one: a half turn does not land on -1 exactly.
  EXPECT_NE(GameTurn(180).cos, -1.0);
  EXPECT_EQ(GameTurn(INT32_MIN).cos, TurnOf(INT32_MIN, 3.1415).cos);
}

}  // namespace
}  // namespace v6

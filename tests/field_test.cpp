// The play field's composition: streaks, the OR merges of the layers and the enlargement.
#include "render/field.h"

#include <gtest/gtest.h>

namespace v6 {
namespace {

World FieldWorld() {
  World w;
  w.cg.SetSize(450, 600);
  w.cg2.SetSize(450, 600);
  w.bak.SetSize(300, 400);
  w.bak2.SetSize(300, 400);
  return w;
}

TEST(Field, StreakPastFiveHundredIsReseededAndDrawnAtTheTop) {
  World w = FieldWorld();
  w.rng.set_seed(99);
  for (int i = 0; i < kStreaks; ++i) w.streaks[i] = {150, -1000, 50};  // far above: no pixels
  w.streaks[0] = {100, 300, 100};                                      // 300 + 200 = 500: stays
  w.streaks[1] = {100, 301, 100};                                      // 501: reseeded
  Random expect(99);
  ClearLayers(w);
  DrawStreaks(w);
  EXPECT_EQ(w.streaks[0].y, 500);
  EXPECT_EQ(w.streaks[0].v, 100);
  expect.R(2);  // streak 0's shade
  const int32_t v = expect.R(100) + 50;
  const int32_t x = expect.R(300);
  EXPECT_EQ(w.streaks[1].y, -100);
  EXPECT_EQ(w.streaks[1].v, v);
  EXPECT_EQ(w.streaks[1].x, x);
}

TEST(Field, StreakIsAFlickeringDarkGreenBlock) {
  World w = FieldWorld();
  for (int i = 0; i < kStreaks; ++i) w.streaks[i] = {150, -1000, 50};
  w.streaks[3] = {100, 0, 60};  // moves to y 120, block 70..130 x 60..180
  ClearLayers(w);
  DrawStreaks(w);
  const Colour inside = w.cg.bitmap().Pixel(100, 120);
  EXPECT_TRUE(inside == 0x001300 || inside == 0x002400) << std::hex << inside;
  EXPECT_EQ(w.cg.bitmap().Pixel(70, 60), inside);
  EXPECT_EQ(w.cg.bitmap().Pixel(129, 179), inside);
  EXPECT_EQ(w.cg.bitmap().Pixel(69, 120), 0u);
  EXPECT_EQ(w.cg.bitmap().Pixel(130, 120), 0u);
  EXPECT_EQ(w.cg.bitmap().Pixel(100, 180), 0u);
}

TEST(Field, LayersCombineWithOrAndNeverDarken) {
  World w = FieldWorld();
  ClearLayers(w);
  w.cg.bitmap().SetPixel(10, 10, 0x002400);  // a streak pixel
  w.cg.bitmap().SetPixel(11, 10, 0x002400);
  w.cg.bitmap().SetPixel(12, 10, 0x002400);
  w.bak.bitmap().SetPixel(10, 10, 0x00FF00);   // bright green covers the streak
  w.bak2.bitmap().SetPixel(11, 10, 0x0000FF);  // red keeps the streak's green
  MergeLayer(w, w.bak);
  MergeLayer(w, w.bak2);
  EXPECT_EQ(w.cg.bitmap().Pixel(10, 10), 0x00FF00u);
  EXPECT_EQ(w.cg.bitmap().Pixel(11, 10), 0x0024FFu);
  EXPECT_EQ(w.cg.bitmap().Pixel(12, 10), 0x002400u);  // black on a layer changes nothing
}

TEST(Field, ClearTouchesOnlyTheFieldAndShowFieldEnlarges) {
  World w = FieldWorld();
  w.cg.bitmap().Fill(0x123456);
  ClearLayers(w);
  EXPECT_EQ(w.cg.bitmap().Pixel(299, 399), 0u);
  EXPECT_EQ(w.cg.bitmap().Pixel(300, 10), 0x123456u);  // outside the field: never cleared
  EXPECT_EQ(w.cg.bitmap().Pixel(10, 400), 0x123456u);
  w.cg.bitmap().SetPixel(0, 0, 0x0000FF);
  w.cg.bitmap().SetPixel(299, 399, 0x00FF00);
  ShowField(w, w.cg2);
  // Even source pixels fill two destination pixels, odd ones one: source 0 fills 0 and 1,
  // the last source pixel (299) only 449.
  EXPECT_EQ(w.cg2.bitmap().Pixel(0, 0), 0x0000FFu);
  EXPECT_EQ(w.cg2.bitmap().Pixel(1, 1), 0x0000FFu);
  EXPECT_EQ(w.cg2.bitmap().Pixel(2, 2), 0u);
  EXPECT_EQ(w.cg2.bitmap().Pixel(449, 599), 0x00FF00u);
  EXPECT_EQ(w.cg2.bitmap().Pixel(448, 598), 0u);
}

}  // namespace
}  // namespace v6

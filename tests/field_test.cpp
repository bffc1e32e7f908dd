// The play field's composition: streaks, the OR merges of the layers and the enlargement.
#include "sim/field.h"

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

// A window that keeps each frame's field whole shows, whenever it looks at cg2, what the
// frame's own enlarged copy shows: after a frame, in the middle of the next one (a box
// opened before the field is shown again: the previous frame's field), and after frames
// nobody saw (the field as last seen).
TEST(Field, AFieldKeptWholeIsWhatTheEnlargedCopyShows) {
  World copied = FieldWorld();
  copied.rng.set_seed(7);
  StartStreaks(copied);
  World kept = copied;
  kept.keep_shown_field = true;
  // What a frame draws beyond its streaks, outside the field too.
  auto draw = [](World& w, int frame) {
    w.cg.FillRect({frame * 7, frame * 11, frame * 7 + 40, frame * 11 + 9}, 0x0080FF);
    w.cg.FillRect({280, 390, 330, 430}, Rgb(frame, 2 * frame, 3 * frame));
  };
  auto seen = [](World& w) {
    CatchUpField(w);
    return w.cg2.bitmap();
  };
  for (int frame = 0; frame < 12; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    const bool unseen = frame == 5 || frame == 6;
    for (World* w : {&copied, &kept}) {
      SetFieldUnseen(*w, unseen);
      ClearLayersAndDrawStreaks(*w);
      draw(*w, frame);
    }
    if (frame % 3 == 2 && !unseen) {
      ASSERT_TRUE(seen(kept) == copied.cg2.bitmap()) << "in the middle";
    }
    if (unseen) CatchUpField(kept);  // as the stage's zoom looks at cg2, in a frame nobody sees
    for (World* w : {&copied, &kept}) {
      MergeLayer(*w, w->bak);
      ShowField(*w, w->cg2);
      SetFieldUnseen(*w, false);
    }
    // Frame 4 is left unlooked at, so the unseen frames after it start with a copy owed.
    if (frame != 4) {
      ASSERT_TRUE(seen(kept) == copied.cg2.bitmap());
    }
  }
}

// The frame's clearing with the streaks drawn in the same pass over cg's rows gives the
// pixels, the streaks, the generator and the canvases' state of the two steps one after
// the other: for every pen width cg may be left with, with streaks crossing every edge of
// cg and of the field, being reseeded, and with layers that keep their ink or not.
TEST(Field, OnePassClearAndStreaksMatchTheTwoSteps) {
  struct Case {
    int pen_width;
    uint32_t seed;
    bool layers_keep_ink;
  };
  const Case cases[] = {{0, 1, true}, {1, 2, true}, {1, 3, false}, {2, 4, true}, {7, 5, false}};
  for (const Case& k : cases) {
    World a = FieldWorld();
    a.rng.set_seed(k.seed);
    StartStreaks(a);
    a.streaks[0] = {0, 90, 149};    // across the left edge
    a.streaks[1] = {299, 10, 120};  // across the field's right edge into the rest of cg
    a.streaks[2] = {440, 200, 70};  // across cg's right edge
    a.streaks[3] = {150, 350, 60};  // past the field's bottom
    a.streaks[4] = {80, 480, 50};   // reseeded
    a.cg.SetPenWidth(k.pen_width);
    if (k.layers_keep_ink) a.bak.TrackInk(), a.bak2.TrackInk();
    for (Canvas* c : {&a.cg, &a.bak, &a.bak2}) {
      Bitmap& bmp = c->bitmap();
      for (int y = 0; y < bmp.Height(); ++y) {
        for (int x = 0; x < bmp.Width(); ++x) bmp.SetPixel(x, y, Rgb(x, y, x ^ y));
      }
    }
    World b = a;
    for (int frame = 0; frame < 30; ++frame) {
      ClearLayers(a);
      DrawStreaks(a);
      ClearLayersAndDrawStreaks(b);
      ASSERT_TRUE(a.cg.bitmap() == b.cg.bitmap()) << "pen " << k.pen_width << " frame " << frame;
      ASSERT_TRUE(a.bak.bitmap() == b.bak.bitmap()) << "pen " << k.pen_width;
      ASSERT_TRUE(a.bak2.bitmap() == b.bak2.bitmap()) << "pen " << k.pen_width;
      for (int i = 0; i < kStreaks; ++i) {
        ASSERT_EQ(a.streaks[i].x, b.streaks[i].x);
        ASSERT_EQ(a.streaks[i].y, b.streaks[i].y);
        ASSERT_EQ(a.streaks[i].v, b.streaks[i].v);
      }
      ASSERT_EQ(a.rng.seed(), b.rng.seed());
      ASSERT_EQ(a.cg.BrushColour(), b.cg.BrushColour());
      ASSERT_EQ(a.cg.BrushClear(), b.cg.BrushClear());
      ASSERT_EQ(a.cg.PenColour(), b.cg.PenColour());
      ASSERT_EQ(a.bak.BrushColour(), b.bak.BrushColour());
      ASSERT_EQ(a.bak2.PenColour(), b.bak2.PenColour());
      // Something drawn on the layers between frames must be cleared by the next.
      a.bak.FillRect({frame * 9, frame * 13, frame * 9 + 5, frame * 13 + 3}, 0xFFFFFF);
      b.bak.FillRect({frame * 9, frame * 13, frame * 9 + 5, frame * 13 + 3}, 0xFFFFFF);
    }
  }
}

}  // namespace
}  // namespace v6

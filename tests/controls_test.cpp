// The window's controls: gauges, mouse delivery and painting order.
#include "platform/controls.h"

#include <gtest/gtest.h>

#include <functional>

namespace v6 {
namespace {

// All rows run on one gauge, so each starts from the state the row before left. Progress 90 under
// maximum 100 becomes 60 when the maximum drops to 60, and stays 60 when the maximum rises again
// to 150: the cut value is not remembered.
TEST(Gauge, ProgressClampsAndALowerMaximumPullsItDown) {
  Gauge g("g");
  struct Step {
    int set_max, set_progress, progress, max;
  };
  const Step steps[] = {
      {-1, 50, 50, 100}, {-1, 150, 100, 100}, {-1, -5, 0, 100},
      {-1, 90, 90, 100}, {60, -1, 60, 60},    {150, -1, 60, 150},
  };
  for (const Step& s : steps) {
    if (s.set_max >= 0) g.SetMax(s.set_max);
    // Only -1 means "leave alone" here, unlike the maximum, where every negative does, so that the
    // row with -5 still reaches SetProgress and checks the clamp to 0.
    if (s.set_progress != -1) g.SetProgress(s.set_progress);
    EXPECT_EQ(g.progress(), s.progress);
    EXPECT_EQ(g.max(), s.max);
  }
}

TEST(Gauge, BarFillsItsShareFromTheLeft) {
  ControlTree t;
  Gauge& g = t.Add<Gauge>(t.root(), "g");
  g.SetBounds(10, 10, 100, 4);
  g.fore = 0x00FF00, g.back = 0x000011;
  g.SetMax(150);
  g.SetProgress(75);
  Canvas c(kClientWidth, kClientHeight);
  t.Paint(c);
  // Progress 75 of 150 fills half of the 100 pixel width, so columns 10 to 59 take the fore colour
  // and 60 to 109 the back colour. Row 13 is the last of the 4 rows, and column 110 is the first
  // one past the gauge.
  EXPECT_EQ(c.bitmap().Pixel(10, 10), 0x00FF00u);
  EXPECT_EQ(c.bitmap().Pixel(59, 13), 0x00FF00u);
  EXPECT_EQ(c.bitmap().Pixel(60, 10), 0x000011u);
  EXPECT_EQ(c.bitmap().Pixel(109, 10), 0x000011u);
  EXPECT_EQ(c.bitmap().Pixel(110, 10), 0u);
}

TEST(Controls, MouseReachesTheTopmostShowingControl) {
  ControlTree t;
  std::vector<std::string> events;
  Label& under = t.Add<Label>(t.root(), "under");
  under.SetBounds(0, 0, 200, 200);
  Panel& panel = t.Add<Panel>(t.root(), "panel");  // windowed: above the label
  panel.SetBounds(50, 50, 100, 100);
  Label& inner = t.Add<Label>(panel, "inner");
  inner.SetBounds(10, 10, 20, 20);
  // Handlers get coordinates relative to their own control. This label sits at the window's
  // origin, so its numbers equal the window's.
  under.on_mouse_down = [&](int x, int y, MouseButton) {
    events.push_back("under " + std::to_string(x) + "," + std::to_string(y));
  };
  panel.on_mouse_down = [&](int, int, MouseButton) { events.push_back("panel"); };
  inner.on_mouse_down = [&](int x, int y, MouseButton b) {
    events.push_back("inner " + std::to_string(x) + "," + std::to_string(y) +
                     (b == MouseButton::Right ? " right" : ""));
  };
  inner.on_click = [&] { events.push_back("inner click"); };
  inner.on_mouse_move = [&](int, int) { events.push_back("inner move"); };

  t.MouseDown(5, 5, MouseButton::Left);
  // The inner label starts at window 60,60 (panel 50 plus its own 10), so 70,70 arrives as 10,10.
  // It covers 60 to 79 both ways, so the press at 100,100 below lands on the panel alone.
  t.MouseDown(70, 70, MouseButton::Right);
  t.MouseDown(100, 100, MouseButton::Left);
  t.MouseDown(61, 62, MouseButton::Left);
  t.MouseUp(65, 65, MouseButton::Left);  // press and release on it: a click
  t.MouseDown(61, 62, MouseButton::Left);
  t.MouseUp(5, 5, MouseButton::Left);  // released elsewhere: no click
  t.MouseMove(62, 62);
  panel.visible = false;  // hiding the panel hides what it holds
  t.MouseDown(65, 65, MouseButton::Left);
  t.MouseDown(700, 5, MouseButton::Left);  // outside the window: nothing
  const std::vector<std::string> expected = {"under 5,5",  "inner 10,10 right", "panel",
                                             "inner 1,2",  "inner click",       "inner 1,2",
                                             "inner move", "under 65,65"};
  // Comparing the whole list also proves the absences: a second click, a panel event doubled under
  // the inner label, or anything from the press at 700,5 would add an entry and fail.
  EXPECT_EQ(events, expected);
}

TEST(Controls, PanelsPaintAboveLabelsAndHiddenOnesNotAtAll) {
  ControlTree t;
  Panel& panel = t.Add<Panel>(t.root(), "panel");
  panel.SetBounds(0, 0, 50, 50);
  panel.colour = 0x0000FF;
  Label& label = t.Add<Label>(t.root(), "label");  // created later, still below the panel
  label.SetBounds(25, 25, 50, 50);
  label.colour = 0x00FF00;
  Panel& child = t.Add<Panel>(panel, "child");
  child.SetBounds(40, 40, 100, 100);  // reaches past its parent: clipped to it
  child.colour = 0xFF0000;
  Canvas c(kClientWidth, kClientHeight);
  t.Paint(c);
  // Point 30,30 lies in both panel and label and shows the panel; 60,60 lies in the label only.
  // The child covers 45,45 within the panel, but 55,45 is inside the child's bounds and outside
  // the panel's 50 pixels, so the label shows there.
  EXPECT_EQ(c.bitmap().Pixel(30, 30), 0x0000FFu);
  EXPECT_EQ(c.bitmap().Pixel(60, 60), 0x00FF00u);
  EXPECT_EQ(c.bitmap().Pixel(45, 45), 0xFF0000u);
  EXPECT_EQ(c.bitmap().Pixel(55, 45), 0x00FF00u);
  panel.visible = false;
  // The same canvas is painted again, so the new picture has to replace the panel's old pixels
  // with the label that was underneath.
  t.Paint(c);
  EXPECT_EQ(c.bitmap().Pixel(30, 30), 0x00FF00u);
}

TEST(Controls, ImagesDrawAtTheirOwnSizeOrStretched) {
  ControlTree t;
  ImageControl& own = t.Add<ImageControl>(t.root(), "own");
  own.SetBounds(0, 0, 4, 4);
  own.canvas.SetSize(8, 2);
  own.canvas.bitmap().Fill(0x0000FF);
  ImageControl& big = t.Add<ImageControl>(t.root(), "big");
  big.SetBounds(10, 0, 4, 4);
  big.stretch = true;
  big.canvas.SetSize(2, 2);
  big.canvas.bitmap().SetPixel(1, 1, 0x00FF00);
  t.root().colour = 0x101010;
  Canvas c(kClientWidth, kClientHeight);
  c.bitmap().Fill(0xABCDEF);  // what was shown before: all of it must be painted over
  t.Paint(c);
  EXPECT_EQ(c.bitmap().Pixel(3, 1), 0x0000FFu);
  EXPECT_EQ(c.bitmap().Pixel(4, 1), 0x101010u);  // clipped to the control
  EXPECT_EQ(c.bitmap().Pixel(3, 2), 0x101010u);  // the picture is only 2 high: the form shows
  EXPECT_EQ(c.bitmap().Pixel(11, 1), 0u);
  EXPECT_EQ(c.bitmap().Pixel(12, 2), 0x00FF00u);
  EXPECT_EQ(c.bitmap().Pixel(13, 3), 0x00FF00u);
  // Repainting a picture's place paints the form under it only where the picture does not
  // reach: a picture made shorter, then an empty one.
  own.canvas.SetSize(8, 1);
  own.canvas.bitmap().Fill(0x0000FF);
  t.PaintChanges(c);
  c.bitmap().Fill(0xABCDEF);
  own.canvas.SetSize(8, 2);
  own.canvas.bitmap().Fill(0x0000FF);
  t.PaintChanges(c);
  EXPECT_EQ(c.bitmap().Pixel(3, 1), 0x0000FFu);
  EXPECT_EQ(c.bitmap().Pixel(3, 2), 0x101010u);
  own.canvas.SetSize(0, 0);
  t.PaintChanges(c);
  EXPECT_EQ(c.bitmap().Pixel(1, 1), 0x101010u);
}

}  // namespace
}  // namespace v6

namespace v6 {
namespace {

// Repainting only what changed must give the same picture as painting everything.
TEST(Controls, RepaintingChangesMatchesAFullPaint) {
  ControlTree t;
  t.root().colour = 0x000010;
  Shape& frame = t.Add<Shape>(t.root(), "frame");
  frame.SetBounds(300, 0, 165, 289);
  frame.brush = 0x142910, frame.pen = 0x00A800, frame.pen_width = 3;
  Label& text = t.Add<Label>(t.root(), "text");
  text.SetBounds(310, 10, 140, 40);
  text.colour = 0x142910;
  text.text = "HP:3";
  // A column of figures drawn smaller when too long, and a centred caption: a change of one
  // line repaints only where that line was and is drawn.
  Label& column = t.Add<Label>(t.root(), "column");
  column.SetBounds(310, 120, 100, 60);
  column.colour = 0x142910;
  column.font.bold = true;
  column.shrink_to_fit = true;
  column.text = "Shots:9\rKm:99\rScore:1";
  Label& caption = t.Add<Label>(t.root(), "caption");
  caption.SetBounds(310, 200, 140, 40);
  caption.transparent = true;
  caption.font.italic = true;
  caption.align = Align::Centre;
  caption.centre_vertically = true;
  caption.text = "LV:1\rx1";
  ImageControl& field = t.Add<ImageControl>(t.root(), "field");
  field.SetBounds(0, 0, 100, 100);
  field.canvas.SetSize(100, 100);
  Gauge& gauge = t.Add<Gauge>(t.root(), "gauge");
  gauge.SetBounds(310, 60, 100, 8);
  gauge.fore = 0x00C600;
  Panel& cover = t.Add<Panel>(t.root(), "cover");
  cover.SetBounds(0, 0, 620, 650);
  Label& cursor = t.Add<Label>(cover, "cursor");
  cursor.SetBounds(100, 100, 24, 24);
  cursor.text = "▼";
  cursor.transparent = true;

  const std::vector<std::function<void()>> changes = {
      [&] { cover.visible = false; },
      [&] { text.text = "HP:2\rMP:1"; },
      [&] { field.canvas.bitmap().SetPixel(50, 50, 0x0000FF); },
      [&] { gauge.SetProgress(40); },
      [&] { text.SetPos(320, 100); },
      [&] {
        field.canvas.FillRect({10, 10, 30, 30}, 0x00FF00);
      },
      [&] { cover.visible = true; },
      [&] { cursor.SetPos(200, 150); },
      [&] { cursor.visible = false; },
      [&] { frame.pen = 0xFFFFFF; },
      [&] { cover.visible = false; },
      [&] { text.text = "HP:2\rMP:10"; },
      [&] { column.text = "Shots:10\rKm:100\rScore:1"; },
      [&] { column.text = "Shots:10\rKm:100\rScore:1234567890123"; },
      [&] { column.text = "Shots:10\rKm:101\rScore:12"; },
      [&] { column.text = "Shots:10\rKm:101"; },
      [&] { caption.text = "LV:12\rx1"; },
      [&] { caption.text = "LV:12\rx1\r!"; },
      [&] { gauge.SetProgress(90); },
      [&] { gauge.SetProgress(5); },
      [&] { gauge.SetMax(50); },
  };
  // `shown` stands for the window's texture: it receives only the places PaintChanges
  // reports, and must still end up as the full picture.
  Canvas incremental(kClientWidth, kClientHeight);
  Bitmap shown(kClientWidth, kClientHeight, 0xABCDEF);
  auto show = [&](const std::vector<Rect>& places) {
    for (const Rect& r : places) {
      for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x)
          shown.SetPixel(x, y, incremental.bitmap().Pixel(x, y));
      }
    }
  };
  std::vector<Rect> places;
  t.PaintChanges(incremental, &places);
  show(places);
  for (size_t i = 0; i < changes.size(); ++i) {
    changes[i]();
    places.clear();
    t.PaintChanges(incremental, &places);
    show(places);
    Canvas full(kClientWidth, kClientHeight);
    t.Paint(full);
    ASSERT_TRUE(incremental.bitmap() == full.bitmap()) << "after change " << i;
    ASSERT_TRUE(shown == full.bitmap()) << "places reported after change " << i;
    for (const Rect& r : places) {
      EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= kClientWidth &&
                  r.bottom <= kClientHeight && r.left < r.right && r.top < r.bottom)
          << "change " << i;
    }
  }
  // Nothing changed: nothing is painted and no place is reported.
  incremental.bitmap().SetPixel(600, 640, 0x123456);
  places.clear();
  t.PaintChanges(incremental, &places);
  EXPECT_EQ(incremental.bitmap().Pixel(600, 640), 0x123456u);
  EXPECT_TRUE(places.empty());
  t.Invalidate();
  t.PaintChanges(incremental);
  EXPECT_NE(incremental.bitmap().Pixel(600, 640), 0x123456u);
}

// A small picture drawn again with the same pixels (the title's flash area blackened while
// black) repaints nothing, and one whose pixels changed only where they differ from what
// was shown; a new size or another picture shown in its place is repainted; a large picture
// counts every drawing.
TEST(Controls, AnImageRepaintsWhenItsPixelsDifferFromWhatItShowed) {
  ControlTree t;
  ImageControl& flash = t.Add<ImageControl>(t.root(), "flash");
  flash.SetBounds(470, 190, 154, 456);
  flash.canvas.SetSize(154, 456);
  ImageControl& other = t.Add<ImageControl>(t.root(), "other");
  other.visible = false;
  other.canvas.SetSize(154, 456);
  other.canvas.FillRect({0, 0, 154, 456}, 0x102030);
  ImageControl& field = t.Add<ImageControl>(t.root(), "field");
  field.SetBounds(0, 0, 450, 600);
  field.canvas.SetSize(450, 600);
  ASSERT_GT(450 * 600, ImageControl::kComparedPixels);
  ASSERT_LE(154 * 456, ImageControl::kComparedPixels);

  struct Step {
    const char* what;
    std::function<void()> change;
    bool repainted;
    int most_pixels;  // the area the places reported may cover at most, 0 for any
  };
  const std::vector<Step> steps = {
      {"black drawn on black",
       [&] {
         flash.canvas.FillRect({-1, -1, 456, 154}, 0);
       },
       false, 0},
      {"a picture drawn",
       [&] {
         flash.canvas.FillRect({0, 0, 105, 105}, 0x00FF00);
       },
       true, 105 * 105},
      {"the same picture again",
       [&] {
         flash.canvas.FillRect({0, 0, 105, 105}, 0x00FF00);
       },
       false, 0},
      {"blackened again",
       [&] {
         flash.canvas.FillRect({-1, -1, 456, 154}, 0);
       },
       true, 105 * 105},
      {"one pixel near the bottom", [&] { flash.canvas.bitmap().SetPixel(140, 455, 1); }, true, 1},
      {"a pixel outside the window", [&] { flash.canvas.bitmap().SetPixel(153, 100, 1); }, false,
       0},
      {"two places apart",
       [&] {
         flash.canvas.bitmap().SetPixel(2, 3, 1);
         flash.canvas.bitmap().SetPixel(5, 400, 1);
       },
       true, 4 * 398},
      {"changed and changed back unseen",
       [&] {
         flash.canvas.bitmap().SetPixel(0, 0, 0xFFFFFF);
         flash.canvas.bitmap().SetPixel(0, 0, 0);
       },
       false, 0},
      {"another picture shown", [&] { flash.source = &other.canvas; }, true, 0},
      {"its own picture back", [&] { flash.source = nullptr; }, true, 0},
      {"a new size of the same black", [&] { flash.canvas.SetSize(154, 400); }, true, 0},
      {"the large picture drawn the same",
       [&] {
         field.canvas.FillRect({0, 0, 10, 10}, 0);
       },
       true, 0},
      {"nothing drawn at all", [] {}, false, 0},
  };
  // `shown` stands for the window: it receives only the places reported.
  Canvas incremental(kClientWidth, kClientHeight);
  Bitmap shown(kClientWidth, kClientHeight, 0xABCDEF);
  std::vector<Rect> places;
  auto paint = [&] {
    places.clear();
    t.PaintChanges(incremental, &places);
    for (const Rect& r : places) {
      for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x)
          shown.SetPixel(x, y, incremental.bitmap().Pixel(x, y));
      }
    }
  };
  paint();
  for (const Step& step : steps) {
    step.change();
    paint();
    EXPECT_EQ(!places.empty(), step.repainted) << step.what;
    if (step.most_pixels > 0) {
      int area = 0;
      for (const Rect& r : places) area += r.Width() * r.Height();
      EXPECT_LE(area, step.most_pixels) << step.what;
    }
    Canvas full(kClientWidth, kClientHeight);
    t.Paint(full);
    ASSERT_TRUE(incremental.bitmap() == full.bitmap()) << step.what;
    ASSERT_TRUE(shown == full.bitmap()) << "places reported: " << step.what;
  }
}

}  // namespace
}  // namespace v6

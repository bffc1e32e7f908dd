// The window host shows, after every change the controls paint, what a full repaint gives:
// in the frame it keeps and on the display.
#include <signal.h>

#include <functional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/controls.h"
#include "platform/modal_box.h"
#include "platform/sdl_host.h"
#include "tests/host_window.h"
#include "tests/x_client.h"

namespace {

using v6test::HostWindow;
using v6test::TestBox;

// A form made of real controls, painted through the control tree as the game's form is.
struct TreeForm final : v6::WindowClient {
  v6::ControlTree tree;
  std::function<void(int)> script;
  int ticks = 0;
  void OnTimer() override {
    ++ticks;
    if (script) script(ticks);
  }
  void OnKeyDown(int) override {}
  void OnKeyUp(int) override {}
  void OnMouseDown(int, int, v6::MouseButton) override {}
  void OnMouseUp(int, int, v6::MouseButton) override {}
  void OnMouseMove(int, int) override {}
  void OnClose() override {}
  void OnDestroy() override {}
  void Paint(v6::Canvas& c) override { tree.Paint(c); }
  void PaintChanges(v6::Canvas& c, std::vector<v6::Rect>& changed) override {
    tree.PaintChanges(c, &changed);
  }
  // As the game's form hands over its play field: a picture nothing lies over is left out
  // of the client area for the host to copy from the picture itself.
  bool PaintChangesBut(v6::Canvas& c, std::vector<v6::Rect>& changed,
                       v6::DirectPicture* direct) override {
    if (!handed || !handed->Showing() || !tree.NothingOver(*handed)) {
      PaintChanges(c, changed);
      return false;
    }
    tree.PaintChanges(c, &changed, handed);
    const int left = handed->ClientLeft(), top = handed->ClientTop();
    const v6::Rect place{left, top, left + handed->width, top + handed->height};
    if (small) {
      *direct = v6::DirectPicture{place, &small->bitmap(), left, top, small->version(), true};
    } else {
      *direct =
          v6::DirectPicture{place, &handed->canvas.bitmap(), left, top, handed->canvas.version()};
    }
    return true;
  }
  void Invalidate() override { tree.Invalidate(); }
  const v6::ImageControl* handed = nullptr;  // the picture handed over, if any
  // The picture the handed one enlarges half again, handed over in its place, if any.
  const v6::Canvas* small = nullptr;
};

// How the window gets the picture: painted in the client area, handed over, or handed over
// as the smaller picture it enlarges half again (as the game's field).
enum class Handed { No, Whole, HalfAgain };
class HostPaint : public HostWindow, public ::testing::WithParamInterface<Handed> {};

// The window copies only what the controls repainted and shows a frame only when something
// changed; after every change of a sequence (panels hidden and shown, texts, pictures drawn
// on, controls moved, a box opened and closed over them) it must show what painting the
// whole client area gives. With the picture handed over it must too, also while a label
// lies over it, when the label goes and while the box is open, and when the picture handed
// over is the smaller one it enlarges.
TEST_P(HostPaint, ShowsAfterEveryChangeWhatAFullRepaintGives) {
  v6::SdlHostOptions options;
  options.caption = v6test::NextCaption();
  options.timer_interval = 20;
  v6::SdlHost host(options);
  std::string error;
  ASSERT_TRUE(host.Open(&error)) << error;
  TreeForm form;
  v6::ControlTree& t = form.tree;
  t.root().colour = 0x000010;
  v6::Label& text = t.Add<v6::Label>(t.root(), "text");
  text.SetBounds(310, 10, 140, 40);
  text.colour = 0x142910;
  text.text = "HP:3";
  v6::ImageControl& field = t.Add<v6::ImageControl>(t.root(), "field");
  field.SetBounds(0, 0, 300, 396);
  field.canvas.SetSize(300, 396);
  v6::Canvas small(200, 264);
  if (GetParam() != Handed::No) form.handed = &field;
  if (GetParam() == Handed::HalfAgain) form.small = &small;
  // Draws on the picture: on the smaller one, when it is the one handed over, enlarged after.
  auto draw = [&](const std::function<void(v6::Canvas&, int)>& how) {
    if (GetParam() != Handed::HalfAgain) return how(field.canvas, 3);
    how(small, 2);
    field.canvas.StretchCopy({0, 0, 300, 396}, small.bitmap(), {0, 0, 200, 264});
  };
  v6::Gauge& gauge = t.Add<v6::Gauge>(t.root(), "gauge");
  gauge.SetBounds(310, 60, 100, 8);
  gauge.fore = 0x00C600;
  v6::Panel& cover = t.Add<v6::Panel>(t.root(), "cover");
  cover.SetBounds(0, 0, 620, 650);
  cover.colour = 0x402000;
  v6::ModalBox box = TestBox(v6::ModalBox::Kind::Ok);
  bool in_box = false;
  const std::vector<std::function<void()>> changes = {
      [&] { cover.visible = false; },
      [&] { text.text = "HP:2\rMP:1"; },
      [&] { draw([](v6::Canvas& c, int n) {
              c.FillRect({n, n, 3 * n, 99 * n}, 0x00FF00);
            }); },
      [&] { gauge.SetProgress(40); },
      [] {},  // nothing changed: nothing is shown anew
      [&] { text.SetPos(320, 500); },
      [&] {
        draw([](v6::Canvas& c, int) { c.bitmap().SetPixel(c.Width() - 1, c.Height() - 1, 0xFF); });
      },
      [&] { text.SetPos(100, 200); },  // over the picture
      [&] {
        draw([](v6::Canvas& c, int n) { c.FillRect({31 * n, 63 * n, 67 * n, 87 * n}, 0xFF00FF); });
      },
      [&] { text.SetPos(320, 500); },  // and away again
      [&] { draw([](v6::Canvas& c, int n) {
              c.FillRect({0, 0, 100 * n, 7 * n}, 0x0080FF);
            }); },
      [&] {  // a box over everything, answered with Enter from xdotool
        Xdotool("0.2", {"key", "Return"});
        in_box = true;
        host.ShowModal(box);
        in_box = false;
      },
      [&] { cover.visible = true; },
  };
  size_t next = 0;
  int compared = 0;
  int read_from_x = 0;
  form.script = [&](int) {
    if (in_box) return;  // ticks go on under the open box
    // What the last tick's paint showed must be the whole picture of the state now.
    v6::Bitmap shown;
    if (!host.ReadShownFrame(&shown)) return;
    v6::Canvas full(v6::kClientWidth, v6::kClientHeight);
    t.Paint(full);
    EXPECT_TRUE(shown == full.bitmap()) << "after change " << next;
    // Only the changed places are sent to the display: it must hold the same picture.
    v6::Bitmap on_display;
    if (ReadWindowFromX(&on_display)) {
      EXPECT_TRUE(on_display == full.bitmap()) << "on the display after change " << next;
      ++read_from_x;
    }
    ++compared;
    if (next == changes.size()) {
      raise(SIGTERM);
      return;
    }
    changes[next++]();
  };
  host.SetClient(&form);
  EXPECT_EQ(host.Run(), 0);
  EXPECT_GE(compared, 8) << "the frames shown were read back";
  if (v6test::XlibBuiltIn()) {
    EXPECT_GE(read_from_x, 8) << "the frames shown were read back from the display";
  }
}

INSTANTIATE_TEST_SUITE_P(Picture, HostPaint,
                         ::testing::Values(Handed::No, Handed::Whole, Handed::HalfAgain),
                         [](const ::testing::TestParamInfo<Handed>& p) {
                           return p.param == Handed::No      ? "PaintedInTheClientArea"
                                  : p.param == Handed::Whole ? "HandedOver"
                                                             : "HandedOverHalfAgain";
                         });

}  // namespace

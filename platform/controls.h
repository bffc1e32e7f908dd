// The window's controls in the manner of the old desktop toolkit: panels, labels, images,
// rounded-rectangle shapes, memos and bar gauges, in one tree that paints itself and sends
// mouse events to the topmost visible control under the pointer. Windowed controls
// (panels, memos) lie above the plain ones of the same parent, as in that toolkit.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/canvas.h"
#include "platform/window.h"
#include "platform/wording.h"

namespace v6 {

class Control {
 public:
  enum class Kind { Form, Panel, Label, Image, Shape, Memo, Gauge };

  Control(Kind kind, std::string name) : kind_(kind), name_(std::move(name)) {}
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  Kind kind() const { return kind_; }
  const std::string& name() const { return name_; }
  Control* parent() const { return parent_; }
  const std::vector<Control*>& children() const { return children_; }
  bool Windowed() const { return kind_ == Kind::Panel || kind_ == Kind::Memo; }

  void SetBounds(int l, int t, int w, int h) { left = l, top = t, width = w, height = h; }
  void SetPos(int l, int t) { left = l, top = t; }
  // Visible itself and through all its parents.
  bool Showing() const;
  // Top-left corner in client coordinates.
  int ClientLeft() const;
  int ClientTop() const;

  int left = 0, top = 0, width = 0, height = 0;
  bool visible = true;
  // How the texts of this control are shown (set for the whole tree by ControlTree).
  const Wording* wording = nullptr;
  Colour colour = 0;  // background (panels, labels, memos)

  std::function<void(int x, int y, MouseButton button)> on_mouse_down;
  std::function<void()> on_click;
  std::function<void(int x, int y)> on_mouse_move;

  // Paints itself and its children with the top-left corner at (x, y), inside `clip`.
  // `skip` and its children are left out.
  void PaintTree(Canvas& c, int x, int y, Rect clip, const Control* skip = nullptr) const;
  // The topmost showing control at (x, y) in this control's coordinates (itself if no
  // child is there), or nullptr when (x, y) is outside it or it is hidden.
  Control* HitTest(int x, int y);

  // A fingerprint of everything that decides how the control looks (not its children).
  virtual uint64_t Signature() const;

 protected:
  virtual void PaintSelf(Canvas& c, Rect box, Rect clip) const;
  // The part of `box` (the control's place) that painting the control covers with pixels
  // of its own, hiding whatever was painted there before: all of a panel, none of the
  // other kinds unless they say otherwise.
  virtual Rect Covers(Rect box) const;

 private:
  friend class ControlTree;
  Kind kind_;
  std::string name_;
  Control* parent_ = nullptr;
  std::vector<Control*> children_;
};

class Panel final : public Control {
 public:
  explicit Panel(std::string name) : Control(Kind::Panel, std::move(name)) {}
};

enum class Align { Left, Centre };

// The lines a text box shows: the text split at carriage returns (and line feeds), each
// paragraph broken to `width` by the line-breaking rules when word wrap is on.
std::vector<std::string> TextLines(const Font& font, const std::string& text, int width,
                                   bool word_wrap);
// Lines are one character height apart, as the old desktop's Gothic faces set them.
int LineHeight(const Font& font);
// The font at the largest height, down to kSmallestFittedHeight, and then with the least
// narrowing of its spacing at which `line` is no wider than `width`: how a box that fits
// its text shows a line too long for it (the smallest there is when none fits).
constexpr int kSmallestFittedHeight = 7;
Font FitToWidth(const Font& font, std::string_view line, int width);

// Draws lines of text inside a box with smooth edges: the lines of TextLines at the box's
// width less the margins, aligned left or centred, optionally centred vertically; with
// shrink_to_fit a line too wide is drawn in FitToWidth's font on the same baseline.
void PaintTextBox(Canvas& c, Rect box, Rect clip, const Font& font, const std::string& text,
                  bool word_wrap, Align align, bool centre_vertically, int margin,
                  bool shrink_to_fit);

class Label final : public Control {
 public:
  explicit Label(std::string name) : Control(Kind::Label, std::move(name)) {}
  std::string text;
  Font font;
  bool transparent = false;
  bool word_wrap = false;
  Align align = Align::Left;
  bool centre_vertically = false;
  // Lines too wide for the box are drawn smaller rather than cut (no word wrap).
  bool shrink_to_fit = false;

  // The text as the control's wording shows it.
  std::string ShownText() const { return Shown(wording, text); }
  uint64_t Signature() const override;
  // Everything of its look but the text.
  uint64_t LookButText() const;
  // When only the text changed since it showing `before` (LookButText the same), the places
  // in client coordinates where its pixels can differ, added to `places`: each line that
  // differs, where it was drawn and is drawn now. False when the lines move (their number
  // changed), and the whole label counts as changed.
  bool ChangedLines(const std::string& before, std::vector<Rect>* places) const;

 protected:
  void PaintSelf(Canvas& c, Rect box, Rect clip) const override;
};

// An image control: its own picture canvas, or the canvas of an image shown elsewhere
// (`source`), drawn at its own size from the top-left corner or stretched to the control.
class ImageControl final : public Control {
 public:
  explicit ImageControl(std::string name) : Control(Kind::Image, std::move(name)) {}
  Canvas canvas;
  const Canvas* source = nullptr;
  bool stretch = false;
  std::string picture;  // the file last loaded into it, "" if none

  const Canvas& Shown() const { return source ? *source : canvas; }

  // Pictures up to this many pixels are compared with what the control showed last, so
  // that drawing the same pixels again (the title's flash area blackened while it is
  // already black) repaints nothing; larger ones count every drawing as a change.
  static constexpr int kComparedPixels = 100000;

  uint64_t Signature() const override;
  // When the picture's pixels are all that changed since the look `before` (one change,
  // seen by Signature), the place in client coordinates that holds every pixel that
  // differs; otherwise false, and the whole control counts as changed.
  bool OnlyPixelsChanged(uint64_t before, Rect* place) const;

 protected:
  void PaintSelf(Canvas& c, Rect box, Rect clip) const override;
  // Its picture, where the picture reaches.
  Rect Covers(Rect box) const override;

 private:
  uint64_t SignatureAt(uint64_t changes) const;
  // The picture as last seen (small pictures only), which canvas and which of its
  // drawings that was, a count that moves on whenever the pixels seen differ, and where
  // in the picture the last such change lies (false: anywhere).
  mutable Bitmap seen_;
  mutable const Canvas* seen_canvas_ = nullptr;
  mutable uint64_t seen_version_ = 0;
  mutable uint64_t seen_changes_ = 0;
  mutable bool last_change_known_ = false;
  mutable Rect last_change_;
};

class Shape final : public Control {
 public:
  explicit Shape(std::string name) : Control(Kind::Shape, std::move(name)) {}
  Colour brush = 0xFFFFFF;
  Colour pen = 0;
  int pen_width = 1;

  uint64_t Signature() const override;

 protected:
  void PaintSelf(Canvas& c, Rect box, Rect clip) const override;

 private:
  mutable Bitmap drawn_;  // the shape as last drawn, and the look it was drawn for
  mutable uint64_t drawn_look_ = 0;
};

// A memo shows its text inside a margin, wrapped at its width as the toolkit's memos are
// by default.
constexpr int kMemoMargin = 2;
class Memo final : public Control {
 public:
  explicit Memo(std::string name) : Control(Kind::Memo, std::move(name)) {}
  std::string text;  // lines separated by carriage returns
  Font font;
  bool word_wrap = true;

  std::string ShownText() const { return Shown(wording, text); }
  uint64_t Signature() const override;

 protected:
  void PaintSelf(Canvas& c, Rect box, Rect clip) const override;
};

// A horizontal bar: the filled share of its width is (progress - min) / (max - min).
class Gauge final : public Control {
 public:
  explicit Gauge(std::string name) : Control(Kind::Gauge, std::move(name)) {}
  int min() const { return min_; }
  int max() const { return max_; }
  int progress() const { return progress_; }
  // Clamped to min..max.
  void SetProgress(int v);
  // A maximum below the progress lowers the progress to it.
  void SetMax(int v);
  Colour fore = 0x000000;
  Colour back = 0xFFFFFF;

  uint64_t Signature() const override;
  // Everything of its look but the progress.
  uint64_t LookButProgress() const;
  // How many of its columns, from the left, the bar fills.
  int Filled() const;

 protected:
  void PaintSelf(Canvas& c, Rect box, Rect clip) const override;

 private:
  int min_ = 0, max_ = 100, progress_ = 0;
};

// Owns the controls of one window and delivers the mouse to them.
class ControlTree {
 public:
  ControlTree();
  Control& root() { return *root_; }
  const Control& root() const { return *root_; }

  template <class T>
  T& Add(Control& parent, std::string name) {
    auto owned = std::make_unique<T>(std::move(name));
    T& ref = *owned;
    Attach(parent, std::move(owned));
    return ref;
  }
  Control* Find(const std::string& name) const;
  // Shows every control's texts (those added later too) in `wording`; null: as held.
  void SetWording(const Wording* wording);
  const std::vector<std::unique_ptr<Control>>& all() const { return all_; }

  // Paints the whole client area.
  void Paint(Canvas& client) const;
  // Repaints only the places whose controls changed since the last call on this canvas;
  // after Invalidate (or on another canvas) everything. The places repainted, clipped to
  // the canvas, are added to `changed` when given (none when nothing changed), so that a
  // window can show just those.
  // With `leave_out`, that control is neither painted nor counted as changed (its owner
  // shows it by other means); it is repainted whole once it is no longer left out.
  void PaintChanges(Canvas& client, std::vector<Rect>* changed = nullptr,
                    const Control* leave_out = nullptr);
  void Invalidate() { painted_.clear(); }
  // Whether no showing control painted after `c` (above it) overlaps its place.
  bool NothingOver(const Control& c) const;
  // A press of any button, its release (a left press and release on the same control is a
  // click) and movement, each to the topmost showing control under the pointer.
  void MouseDown(int x, int y, MouseButton button);
  void MouseUp(int x, int y, MouseButton button);
  void MouseMove(int x, int y);

 private:
  void Attach(Control& parent, std::unique_ptr<Control> child);
  // The showing controls under `c`, each before its children, in the order they paint.
  static void PaintOrder(const Control& c, std::vector<const Control*>& out);
  std::unique_ptr<Control> root_;
  std::vector<std::unique_ptr<Control>> all_;
  const Wording* wording_ = nullptr;
  Control* pressed_ = nullptr;

  // How each control (in the order of all_) looked when last painted by PaintChanges, and
  // for a label or a gauge, what lets a change of its text or progress alone be repainted
  // only where it shows: its look but those, its text, the columns its bar filled.
  struct Painted {
    uint64_t signature = 0;
    Rect rect;
    bool showing = false;
    uint64_t look_but_part = 0;
    std::string text;
    int filled = 0;
  };
  std::vector<Painted> painted_;
  // The list the next call fills (the one before last's, its texts kept for their room),
  // and the places it finds changed.
  std::vector<Painted> next_;
  std::vector<Rect> dirty_;
  const Canvas* painted_on_ = nullptr;
};

}  // namespace v6

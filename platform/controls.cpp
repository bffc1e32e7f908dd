// Painting and mouse delivery of the window's controls.
#include "platform/controls.h"

#include <algorithm>

#include "platform/fonts.h"
#include "platform/line_break.h"

namespace v6 {
namespace {

// Disjoint boxes give an empty result, never one of negative size: columns 0 to 10 and 20 to 30
// meet as left 20, right 10, and the right edge is then raised to 20.
Rect Intersect(Rect a, Rect b) {
  Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

bool IsEmpty(Rect r) { return r.right <= r.left || r.bottom <= r.top; }

// The emptiness test comes first, so a box wholly outside the clip makes no call on the canvas.
void FillClipped(Canvas& c, Rect box, Rect clip, Colour colour) {
  const Rect r = Intersect(box, clip);
  if (!IsEmpty(r)) c.FillRect(r, colour);
}

// Copies `src` into `box` (stretched to it, or at its own size from the top-left corner),
// touching only the pixels inside `clip`.
void BlitClipped(Canvas& c, Rect box, Rect clip, const Bitmap& src, bool stretch) {
  if (src.Empty()) return;
  Rect target = box;
  if (!stretch) {
    target.right = std::min(box.right, box.left + src.Width());
    target.bottom = std::min(box.bottom, box.top + src.Height());
  }
  // The canvas's own bounds join the clip because the loops below write straight into rows,
  // without the clipping that the canvas operations do.
  const Rect r = Intersect(Intersect(target, clip), Rect{0, 0, c.Width(), c.Height()});
  if (IsEmpty(r)) return;
  // Asking for the writable bitmap raises the canvas's version, so it is done only once there is
  // something to write.
  Bitmap& dst = c.bitmap();
  if (!stretch) {  // r lies inside the picture here
    for (int y = r.top; y < r.bottom; ++y) {
      std::copy_n(src.Row(y - box.top) + (r.left - box.left), r.Width(), dst.Row(y) + r.left);
    }
    return;
  }
  const int bw = box.Width(), bh = box.Height();
  for (int y = r.top; y < r.bottom; ++y) {
    // Rows and columns map by whole-number division, rounded down: with a source 100 wide in a box
    // 50 wide, the pixel 10 from the left takes source column 20. The product is formed in 64 bits
    // so that large sizes do not overflow, and the box sides are not zero here because r is not
    // empty.
    const int sy = stretch ? static_cast<int>(static_cast<int64_t>(y - box.top) * src.Height() / bh)
                           : y - box.top;
    Colour* row = dst.Row(y);
    for (int x = r.left; x < r.right; ++x) {
      const int sx = stretch
                         ? static_cast<int>(static_cast<int64_t>(x - box.left) * src.Width() / bw)
                         : x - box.left;
      row[x] = src.Pixel(sx, sy);
    }
  }
}

// FNV-1a over the fields of a control's look.
class Hasher {
 public:
  // Takes the value as eight bytes, lowest first, whatever its original type. Negative ints arrive
  // sign-extended, so -1 and 1 feed in different bytes.
  Hasher& Add(uint64_t v) {
    for (int i = 0; i < 8; ++i) h_ = (h_ ^ ((v >> (8 * i)) & 0xFF)) * 0x100000001B3ull;
    return *this;
  }
  Hasher& Add(const std::string& s) {
    // The length goes in before the characters, so that two strings added in turn cannot run
    // together: "ab" then "c" feeds in other bytes than "a" then "bc".
    Add(s.size());
    for (unsigned char ch : s) h_ = (h_ ^ ch) * 0x100000001B3ull;
    return *this;
  }
  Hasher& Add(const Font& f) {
    return Add(static_cast<uint64_t>(f.height))
        .Add(f.bold)
        .Add(f.italic)
        .Add(f.colour)
        .Add(static_cast<uint64_t>(f.face))
        .Add(static_cast<uint64_t>(f.spacing));
  }
  uint64_t value() const { return h_; }

 private:
  uint64_t h_ = 0xCBF29CE484222325ull;
};

// The part of the signature common to all kinds of control. Left and top are relative to the
// parent, so a move of the parent does not show here; PaintChanges compares the place in the
// window separately.
Hasher BaseHash(const Control& c) {
  Hasher h;
  h.Add(static_cast<uint64_t>(c.kind())).Add(c.visible).Add(static_cast<uint64_t>(c.left));
  h.Add(static_cast<uint64_t>(c.top)).Add(static_cast<uint64_t>(c.width));
  h.Add(static_cast<uint64_t>(c.height)).Add(c.colour);
  // The wording counts by its address, not by its contents: a switch to another object changes the
  // signature of each control that holds it.
  h.Add(reinterpret_cast<uintptr_t>(c.wording));
  return h;
}

bool SameRect(Rect a, Rect b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

uint64_t Control::Signature() const { return BaseHash(*this).value(); }

// Must take in whatever affects the label's drawing apart from the text. PaintChanges relies on
// it: when this value is equal before and after, it repaints only the lines that ChangedLines
// reports.
uint64_t Label::LookButText() const {
  return BaseHash(*this)
      .Add(font)
      .Add(transparent)
      .Add(word_wrap)
      .Add(static_cast<uint64_t>(align))
      .Add(centre_vertically)
      .Add(shrink_to_fit)
      .value();
}

uint64_t Label::Signature() const { return Hasher().Add(LookButText()).Add(text).value(); }

namespace {

// The smallest place holding every pixel where two pictures of one size differ; false
// when none does.
bool DifferingPlace(const Bitmap& a, const Bitmap& b, Rect* place) {
  const int w = a.Width(), h = a.Height();
  // Starts inside out, so that the first differing row sets all four edges through min and max. If
  // no row differs, bottom stays 0, which is what the return value tests.
  Rect r{w, h, 0, 0};
  for (int y = 0; y < h; ++y) {
    const Colour* pa = a.Row(y);
    const Colour* pb = b.Row(y);
    if (std::equal(pa, pa + w, pb)) continue;
    r.top = std::min(r.top, y);
    r.bottom = y + 1;
    // Both scans are sure to stop, since the row is known to differ somewhere. In a row 10 wide
    // that differs at columns 4 and 7 they end with x0 = 4 and x1 = 8, the right edge being
    // exclusive.
    int x0 = 0, x1 = w;
    while (pa[x0] == pb[x0]) ++x0;
    while (pa[x1 - 1] == pb[x1 - 1]) --x1;
    r.left = std::min(r.left, x0);
    r.right = std::max(r.right, x1);
  }
  *place = r;
  return r.bottom > 0;
}

}  // namespace

// The change count is a parameter so that OnlyPixelsChanged can work out the signature the control
// had one change earlier.
uint64_t ImageControl::SignatureAt(uint64_t changes) const {
  return BaseHash(*this).Add(changes).Add(stretch).value();
}

// Although const, this moves the record of the picture last seen forward. The canvas's address and
// version are a cheap first test; only when they differ are pixels compared, since a new version
// means only that the picture may have changed. A picture redrawn with the same pixels thus keeps
// its signature.
uint64_t ImageControl::Signature() const {
  const Canvas& shown = Shown();
  if (&shown != seen_canvas_ || shown.version() != seen_version_) {
    seen_canvas_ = &shown;
    seen_version_ = shown.version();
    const Bitmap& now = shown.bitmap();
    // Pictures above the limit are neither kept nor compared: for them each new version counts as
    // a change.
    const bool small = static_cast<int64_t>(now.Width()) * now.Height() <= kComparedPixels;
    const bool same_size = now.Width() == seen_.Width() && now.Height() == seen_.Height();
    Rect place;
    if (!small || !same_size || DifferingPlace(now, seen_, &place)) {
      ++seen_changes_;
      // The differing place is known only if the comparison really ran, and is of use only
      // unstretched, when one picture pixel is one window pixel.
      last_change_known_ = small && same_size && !stretch;
      last_change_ = place;
      if (small && same_size) {
        // Only the rows that differ need taking over.
        for (int y = place.top; y < place.bottom; ++y) {
          std::copy_n(now.Row(y), now.Width(), seen_.Row(y));
        }
      } else {
        // A large picture leaves an empty copy behind, so a later small one has another size and
        // counts as changed.
        seen_ = small ? now : Bitmap{};
      }
    }
  }
  return SignatureAt(seen_changes_);
}

// True when exactly one change of pixels, and nothing else, lies between the signature `before`
// and now. Signature must have been called first, as it updates the count. If `before` was taken
// at count 5 and the count is now 7, the signature at 6 does not match and the answer is false,
// since only the last change's place is kept.
bool ImageControl::OnlyPixelsChanged(uint64_t before, Rect* place) const {
  if (!last_change_known_ || seen_changes_ == 0 || SignatureAt(seen_changes_ - 1) != before) {
    return false;
  }
  // The place is moved from picture to window coordinates and cut to the control's bounds, so it
  // may come out empty when the change lies in a part not shown.
  const int x = ClientLeft(), y = ClientTop();
  *place = Intersect(Rect{x + last_change_.left, y + last_change_.top, x + last_change_.right,
                          y + last_change_.bottom},
                     Rect{x, y, x + width, y + height});
  return true;
}

uint64_t Shape::Signature() const {
  return BaseHash(*this).Add(brush).Add(pen).Add(static_cast<uint64_t>(pen_width)).value();
}

uint64_t Memo::Signature() const {
  return BaseHash(*this).Add(text).Add(font).Add(word_wrap).value();
}

// Range and colours without the progress, for the same use as a label's look without its text: if
// it is unchanged, only the columns between the old and new fill need painting.
uint64_t Gauge::LookButProgress() const {
  return BaseHash(*this)
      .Add(static_cast<uint64_t>(min_))
      .Add(static_cast<uint64_t>(max_))
      .Add(fore)
      .Add(back)
      .value();
}

uint64_t Gauge::Signature() const {
  return Hasher().Add(LookButProgress()).Add(static_cast<uint64_t>(progress_)).value();
}

// Width in pixels of the filled part, rounded down: a gauge 200 wide with range 0 to 50 and
// progress 20 fills 80. An empty or reversed range gives 0 and avoids the division.
int Gauge::Filled() const {
  const int range = max_ - min_;
  if (range <= 0) return 0;
  return static_cast<int>(static_cast<int64_t>(width) * (progress_ - min_) / range);
}

std::vector<std::string> TextLines(const Font& font, const std::string& text, int width,
                                   bool word_wrap) {
  std::vector<std::string> lines;
  size_t start = 0;
  // The test is <= so that an empty text, or what follows a final line break, still gets its turn:
  // without word wrap "a\n" gives two lines, the second empty.
  while (start <= text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string_view para = std::string_view(text).substr(start, end - start);
    if (word_wrap) {
      for (auto& l : BreakLines(para, font, width)) lines.push_back(std::move(l));
    } else {
      lines.emplace_back(para);
    }
    if (end >= text.size()) break;
    // A carriage return followed by a line feed is one break, so "a\r\nb" goes on at index 3;
    // either character alone also ends a line.
    start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
  return lines;
}

// At least 1, so that lines still advance downwards with a font height of zero or less.
int LineHeight(const Font& font) { return std::max(1, font.height); }

Font FitToWidth(const Font& font, std::string_view line, int width) {
  // From the font's own height down: the least tightening of the spacing that fits, up to
  // a sixth of the height (closer, strokes of neighbouring characters would touch).
  Font fitted = font;
  // If nothing fits, the last attempt is returned, the smallest height with the tightest spacing,
  // and the line is still too wide. A font already below the smallest height skips the loop and
  // comes back unchanged.
  for (int height = font.height; height >= kSmallestFittedHeight; --height) {
    fitted.height = height;
    // Tighter spacing is tried before a smaller height: at height 12 and spacing 0 it tries 0, -1
    // and -2, then goes on to height 11 with 0 and -1.
    for (int spacing = font.spacing; spacing >= font.spacing - height / 6; --spacing) {
      fitted.spacing = spacing;
      if (MeasureText(fitted, line).width <= width) return fitted;
    }
  }
  return fitted;
}

namespace {

// One line of a text box as it is drawn: its text, the font it is drawn in and where.
struct LaidLine {
  std::string text;
  Font font;
  int x = 0, y = 0;
};

// Line `i` of the `count` lines of a text box, placed where PaintTextBox draws it.
LaidLine PlaceLine(Rect box, const Font& font, std::string text, size_t i, size_t count,
                   Align align, bool centre_vertically, int margin, bool shrink_to_fit) {
  const int width = box.Width() - 2 * margin;
  const int line_height = LineHeight(font);
  int y = box.top + margin;
  // The block of all lines is centred and the margin plays no part: three lines of 20 in a box 100
  // high start 20 below its top. The pitch comes from the unshrunk font, so shrinking one line
  // does not move the others.
  if (centre_vertically) y = box.top + (box.Height() - line_height * static_cast<int>(count)) / 2;
  y += line_height * static_cast<int>(i);
  LaidLine l;
  l.text = std::move(text);
  // A line too wide for a box that fits its text is drawn smaller, on the same baseline.
  l.font = shrink_to_fit ? FitToWidth(font, l.text, width) : font;
  // A smaller font has a smaller ascent, and the difference pushes its top down: ascents of 16 and
  // 12 give 4. Tighter spacing alone needs no shift.
  const int dy = l.font.height == font.height ? 0 : FontAscent(font) - FontAscent(l.font);
  l.x = box.left + margin;
  if (align == Align::Centre)
    l.x = box.left + (box.Width() - MeasureText(l.font, l.text).width) / 2;
  l.y = y + dy;
  return l;
}

// An empty box is left out rather than merged, as its coordinates would otherwise stretch the
// result towards a place where nothing is.
Rect Union(Rect a, Rect b) {
  if (IsEmpty(a)) return b;
  if (IsEmpty(b)) return a;
  return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

}  // namespace

void PaintTextBox(Canvas& c, Rect box, Rect clip, const Font& font, const std::string& text,
                  bool word_wrap, Align align, bool centre_vertically, int margin,
                  bool shrink_to_fit) {
  const Rect inner = Intersect(box, clip);
  // Lines are laid out from the whole box and never from the clip, so a partial repaint puts each
  // character exactly where a full one does.
  std::vector<std::string> lines = TextLines(font, text, box.Width() - 2 * margin, word_wrap);
  for (size_t i = 0; i < lines.size(); ++i) {
    // An empty line is not drawn but still counts in the index and the total, so it keeps its
    // space.
    if (lines[i].empty()) continue;
    const LaidLine l = PlaceLine(box, font, std::move(lines[i]), i, lines.size(), align,
                                 centre_vertically, margin, shrink_to_fit);
    DrawText(c.bitmap(), l.x, l.y, l.font, l.text, inner, TextEdges::Smooth);
  }
}

// Adds to `places` the parts of the window where the lines differ from those of the text `before`.
// The rest of the look must be unchanged, since the old lines are laid out with the present font
// and alignment. It returns false before adding anything, so the caller can fall back to the whole
// label.
bool Label::ChangedLines(const std::string& before, std::vector<Rect>* places) const {
  const int x = ClientLeft(), y = ClientTop();
  const Rect box{x, y, x + width, y + height};
  // `before` is the raw text, so it goes through the wording just as the present text does;
  // otherwise unchanged lines would seem to differ.
  const std::string then = wording ? Shown(wording, before) : before;
  const std::string now = wording ? ShownText() : text;
  std::vector<std::string> a = TextLines(font, then, width, word_wrap);
  std::vector<std::string> b = TextLines(font, now, width, word_wrap);
  // Other lines moved: the whole label.
  if (a.size() != b.size()) return false;
  const size_t n = a.size();
  for (size_t i = 0; i < n; ++i) {
    // The same text on the same line is drawn in the same font at the same place.
    if (a[i] == b[i]) continue;
    const LaidLine was =
        PlaceLine(box, font, std::move(a[i]), i, n, align, centre_vertically, 0, shrink_to_fit);
    const LaidLine is =
        PlaceLine(box, font, std::move(b[i]), i, n, align, centre_vertically, 0, shrink_to_fit);
    // Old and new ink together: the old characters must be wiped out as well as the new ones
    // drawn.
    const Rect ink = Union(TextInk(was.x, was.y, was.font, was.text, TextEdges::Smooth),
                           TextInk(is.x, is.y, is.font, is.text, TextEdges::Smooth));
    const Rect place = Intersect(ink, box);
    if (!IsEmpty(place)) places->push_back(place);
  }
  return true;
}

// A control shows only if it and all its ancestors are visible.
bool Control::Showing() const {
  for (const Control* c = this; c; c = c->parent_) {
    if (!c->visible) return false;
  }
  return true;
}

int Control::ClientLeft() const { return left + (parent_ ? parent_->ClientLeft() : 0); }
int Control::ClientTop() const { return top + (parent_ ? parent_->ClientTop() : 0); }

void Control::PaintSelf(Canvas& c, Rect box, Rect clip) const {
  if (kind_ == Kind::Panel || kind_ == Kind::Form) FillClipped(c, box, clip, colour);
}

Rect Control::Covers(Rect box) const { return kind_ == Kind::Panel ? box : Rect{}; }

// x and y are the control's corner on the canvas. The clip narrows at each level, so no child
// paints outside its parent, and `skip` leaves out a control with all its children.
void Control::PaintTree(Canvas& c, int x, int y, Rect clip, const Control* skip) const {
  if (!visible || this == skip) return;
  const Rect box{x, y, x + width, y + height};
  const Rect inner = Intersect(box, clip);
  if (IsEmpty(inner)) return;
  // Plain controls first, windowed ones above them, each group in creation order.
  std::vector<const Control*> order;
  order.reserve(children_.size());
  for (int pass = 0; pass < 2; ++pass) {
    for (const Control* child : children_) {
      if (child->Windowed() == (pass == 1)) order.push_back(child);
    }
  }
  // A shown child that covers the whole clip (a panel, a picture) hides everything painted
  // before it: the play field's picture is not painted over the form's colour each frame.
  size_t first = 0;
  bool covered = false;
  // Searched from the topmost child down, so the first one found hides the most. The control's own
  // background is then hidden as well and is not painted.
  for (size_t i = order.size(); i-- > 0;) {
    const Control* ch = order[i];
    if (!ch->visible) continue;
    const int l = x + ch->left, t = y + ch->top;
    const Rect hidden = ch->Covers(Rect{l, t, l + ch->width, t + ch->height});
    if (!IsEmpty(hidden) && hidden.left <= inner.left && hidden.top <= inner.top &&
        hidden.right >= inner.right && hidden.bottom >= inner.bottom) {
      first = i;
      covered = true;
      break;
    }
  }
  if (!covered) PaintSelf(c, box, inner);
  for (size_t i = first; i < order.size(); ++i) {
    const Control* child = order[i];
    child->PaintTree(c, x + child->left, y + child->top, inner, skip);
  }
}

// Takes coordinates relative to this control and searches in the reverse of the paint order,
// windowed children first and the latest first, so that the control drawn on top gets the mouse. A
// point that no child takes belongs to this control.
Control* Control::HitTest(int x, int y) {
  if (!visible || x < 0 || y < 0 || x >= width || y >= height) return nullptr;
  for (int pass = 1; pass >= 0; --pass) {
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
      Control* child = *it;
      if (child->Windowed() != (pass == 1)) continue;
      if (Control* hit = child->HitTest(x - child->left, y - child->top)) return hit;
    }
  }
  return this;
}

void Label::PaintSelf(Canvas& c, Rect box, Rect clip) const {
  if (!transparent) FillClipped(c, box, clip, colour);
  PaintTextBox(c, box, clip, font, wording ? ShownText() : text, word_wrap, align,
               centre_vertically, 0, shrink_to_fit);
}

void ImageControl::PaintSelf(Canvas& c, Rect box, Rect clip) const {
  BlitClipped(c, box, clip, Shown().bitmap(), stretch);
}

// Must agree with what BlitClipped writes: an unstretched picture smaller than its box covers only
// its own size, and the rest of the box still needs the background.
Rect ImageControl::Covers(Rect box) const {
  const Bitmap& src = Shown().bitmap();
  if (src.Empty()) return Rect{};
  if (stretch) return box;
  return Rect{box.left, box.top, std::min(box.right, box.left + src.Width()),
              std::min(box.bottom, box.top + src.Height())};
}

void Shape::PaintSelf(Canvas& c, Rect box, Rect clip) const {
  // As the toolkit's shape: the outline runs half a pen inside the bounds. It is drawn
  // on its own first (and kept until it changes), so that only the part inside the clip
  // reaches the window.
  constexpr Colour kUntouched = 0xFF000000;  // no drawing colour has a high byte
  const uint64_t look = Signature();
  // The signature includes the position, so a move also redraws the kept picture.
  if (look != drawn_look_ || drawn_.Width() != width || drawn_.Height() != height) {
    Canvas shape(width, height);
    shape.bitmap().Fill(kUntouched);
    const int pw = std::max(pen_width, 0);
    const int x = pw / 2, y = pw / 2;
    // A pen 4 wide in a width of 20 gives x = 2 and w = 17, a box from 2 to 19. Widths 0 and 1
    // both give the full 0 to 20, as the canvas draws a pen of 0 one pixel wide.
    int w = width - pw + 1, h = height - pw + 1;
    if (pw == 0) --w, --h;
    const int s = std::min(w, h) / 4;
    shape.SetBrushColour(brush);
    shape.SetPenColour(pen);
    shape.SetPenWidth(pw);
    shape.RoundRect(x, y, x + w, y + h, s, s);
    drawn_ = shape.bitmap();
    drawn_look_ = look;
  }
  const Rect r = Intersect(Intersect(box, clip), Rect{0, 0, c.Width(), c.Height()});
  if (IsEmpty(r)) return;
  Bitmap& dst = c.bitmap();
  for (int py = r.top; py < r.bottom; ++py) {
    const Colour* src = drawn_.Row(py - box.top) - box.left;
    Colour* row = dst.Row(py);
    for (int px = r.left; px < r.right; ++px) {
      // Pixels the shape never drew, such as those outside its rounded corners, let what lies
      // beneath show through.
      if (src[px] != kUntouched) row[px] = src[px];
    }
  }
}

void Memo::PaintSelf(Canvas& c, Rect box, Rect clip) const {
  FillClipped(c, box, clip, colour);
  PaintTextBox(c, box, clip, font, wording ? ShownText() : text, word_wrap, Align::Left, false,
               kMemoMargin, false);
}

// The upper limit is raised to at least the lower one, because std::clamp requires them in order.
void Gauge::SetProgress(int v) { progress_ = std::clamp(v, min_, std::max(min_, max_)); }

// Progress only ever comes down here: at 80, a new maximum of 50 takes it to 50, while a higher
// maximum leaves it and the filled part shrinks.
void Gauge::SetMax(int v) {
  max_ = v;
  if (progress_ > max_) progress_ = max_;
}

void Gauge::PaintSelf(Canvas& c, Rect box, Rect clip) const {
  FillClipped(c, box, clip, back);
  if (max_ - min_ <= 0) return;
  FillClipped(c, Rect{box.left, box.top, box.left + Filled(), box.bottom}, clip, fore);
}

// The root form is held apart from all_, so Find does not return it and PaintChanges does not look
// at it for changes.
ControlTree::ControlTree() {
  root_ = std::make_unique<Control>(Control::Kind::Form, "Form1");
  root_->SetBounds(0, 0, kClientWidth, kClientHeight);
}

// The tree owns the control through all_, while the parent keeps a plain pointer in the order that
// decides painting and hit testing. The present wording is handed on, so controls attached after
// SetWording get it too.
void ControlTree::Attach(Control& parent, std::unique_ptr<Control> child) {
  child->parent_ = &parent;
  child->wording = wording_;
  parent.children_.push_back(child.get());
  all_.push_back(std::move(child));
}

// With duplicate names the one attached first is found; null if there is none.
Control* ControlTree::Find(const std::string& name) const {
  for (const auto& c : all_) {
    if (c->name() == name) return c.get();
  }
  return nullptr;
}

void ControlTree::SetWording(const Wording* wording) {
  wording_ = wording;
  root_->wording = wording;
  for (const auto& c : all_) c->wording = wording;
}

// Paints everything but leaves the records of PaintChanges as they were.
void ControlTree::Paint(Canvas& client) const {
  root_->PaintTree(client, 0, 0, Rect{0, 0, client.Width(), client.Height()});
}

void ControlTree::PaintChanges(Canvas& client, std::vector<Rect>* changed,
                               const Control* leave_out) {
  const Rect bounds{0, 0, client.Width(), client.Height()};
  // Old records can be compared only if they belong to this canvas and match the controls one to
  // one, so a first call, another canvas or a new control repaints everything.
  const bool everything = painted_on_ != &client || painted_.size() != all_.size();
  // Both lists are kept from call to call, so that a tick that changes nothing allocates
  // nothing.
  std::vector<Rect>& dirty = dirty_;
  dirty.clear();
  std::vector<Painted>& now = next_;
  now.resize(all_.size());
  for (size_t i = 0; i < all_.size(); ++i) {
    const Control& c = *all_[i];
    Painted& p = now[i];
    p.showing = c.Showing();
    p.rect =
        Rect{c.ClientLeft(), c.ClientTop(), c.ClientLeft() + c.width, c.ClientTop() + c.height};
    // The signature must be taken before OnlyPixelsChanged is asked below, as it brings the
    // picture's change count up to date. A hidden control's look is not examined.
    p.signature = p.showing ? c.Signature() : 0;
    Painted* was = everything ? nullptr : &painted_[i];
    const bool same =
        was && p.showing == was->showing &&
        (!p.showing || (p.signature == was->signature && SameRect(p.rect, was->rect)));
    const Label* label = c.kind() == Control::Kind::Label ? static_cast<const Label*>(&c) : nullptr;
    const Gauge* gauge = c.kind() == Control::Kind::Gauge ? static_cast<const Gauge*>(&c) : nullptr;
    p.look_but_part = 0;
    p.filled = 0;
    if (p.showing && label) {
      p.look_but_part = label->LookButText();
      if (same) {
        // An equal signature means equal text, so the old string is taken over without a copy.
        // Otherwise the old one must stay in place for ChangedLines.
        p.text.swap(was->text);
      } else {
        p.text.assign(label->text);
      }
    } else if (p.showing && gauge) {
      p.look_but_part = gauge->LookButProgress();
      p.filled = gauge->Filled();
    }
    if (&c == leave_out) {
      // Seen as hidden, so that it is repainted whole once it is painted here again.
      p.showing = false;
      continue;
    }
    if (everything || same) continue;
    // A picture whose pixels alone changed is repainted only where they did; a label whose
    // text alone changed, only where its lines differ; a gauge whose progress alone
    // changed, only the columns between its old and new fill.
    const bool in_place = p.showing && was->showing && SameRect(p.rect, was->rect);
    Rect place;
    if (in_place && c.kind() == Control::Kind::Image &&
        static_cast<const ImageControl&>(c).OnlyPixelsChanged(was->signature, &place)) {
      if (!IsEmpty(place)) dirty.push_back(place);
      continue;
    }
    if (in_place && label && p.look_but_part == was->look_but_part &&
        label->ChangedLines(was->text, &dirty)) {
      continue;
    }
    if (in_place && gauge && p.look_but_part == was->look_but_part) {
      const int from = std::min(p.filled, was->filled), to = std::max(p.filled, was->filled);
      // Progress from 30 to 45 of 100 on a gauge 200 wide repaints columns 60 to 90. A step too
      // small to move the fill by a pixel repaints nothing.
      if (from < to)
        dirty.push_back(Rect{p.rect.left + from, p.rect.top, p.rect.left + to, p.rect.bottom});
      continue;
    }
    // The old place is repainted to bring back what lay beneath, the new one to show the control;
    // for one just shown or hidden only one of them applies.
    if (was->showing) dirty.push_back(was->rect);
    if (p.showing) dirty.push_back(p.rect);
  }
  // The swap leaves the previous records in next_, where their storage is used again on the next
  // call.
  painted_.swap(now);
  painted_on_ = &client;
  if (everything) {
    root_->PaintTree(client, 0, 0, bounds, leave_out);
    if (changed && !IsEmpty(bounds)) changed->push_back(bounds);
    return;
  }
  for (const Rect& r : dirty) {
    const Rect clip = Intersect(r, bounds);
    if (IsEmpty(clip)) continue;
    // The whole tree is painted through the small clip, so what lies beneath and above the changed
    // control comes out in the right order.
    root_->PaintTree(client, 0, 0, clip, leave_out);
    if (changed) changed->push_back(clip);
  }
}

void ControlTree::PaintOrder(const Control& c, std::vector<const Control*>& out) {
  if (!c.visible) return;
  out.push_back(&c);
  // As PaintTree: plain children first, windowed ones above them.
  for (int pass = 0; pass < 2; ++pass) {
    for (const Control* child : c.children_) {
      if (child->Windowed() == (pass == 1)) PaintOrder(*child, out);
    }
  }
}

// Errs towards false: it compares whole bounds, so a transparent label counts as lying over, and
// so do the control's own children.
bool ControlTree::NothingOver(const Control& c) const {
  std::vector<const Control*> order;
  PaintOrder(*root_, order);
  auto at = std::find(order.begin(), order.end(), &c);
  if (at == order.end()) return false;  // not showing
  const Rect place{c.ClientLeft(), c.ClientTop(), c.ClientLeft() + c.width,
                   c.ClientTop() + c.height};
  for (auto it = at + 1; it != order.end(); ++it) {
    const Control& o = **it;
    const Rect r{o.ClientLeft(), o.ClientTop(), o.ClientLeft() + o.width, o.ClientTop() + o.height};
    if (!IsEmpty(Intersect(place, r))) return false;
  }
  return true;
}

void ControlTree::MouseDown(int x, int y, MouseButton button) {
  Control* hit = root_->HitTest(x, y);
  // Another button clears the remembered control, so a right press during a left one cancels the
  // click.
  pressed_ = button == MouseButton::Left ? hit : nullptr;
  if (hit && hit->on_mouse_down)
    hit->on_mouse_down(x - hit->ClientLeft(), y - hit->ClientTop(), button);
}

void ControlTree::MouseUp(int x, int y, MouseButton button) {
  Control* hit = root_->HitTest(x, y);
  Control* pressed = pressed_;
  // Forgotten before the click handler runs and on the release of any button, so one press gives
  // at most one click. The click needs the press and the release on the same control.
  pressed_ = nullptr;
  if (button == MouseButton::Left && hit && hit == pressed && hit->Showing() && hit->on_click)
    hit->on_click();
}

// Moves go to whatever lies under the pointer, even while a button is held on another control.
void ControlTree::MouseMove(int x, int y) {
  Control* hit = root_->HitTest(x, y);
  if (hit && hit->on_mouse_move) hit->on_mouse_move(x - hit->ClientLeft(), y - hit->ClientTop());
}

}  // namespace v6

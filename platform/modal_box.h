// Drawing and hit-testing of the modal message boxes shown inside the window.
#pragma once

#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/window.h"

namespace v6 {

// Where a box and its parts lie in client coordinates; the painter and the hit test share it.
struct ModalLayout {
  Rect frame;                // the whole box
  Rect caption;              // the caption bar
  std::string caption_text;  // the caption as shown
  // The message as shown (in the box's wording): split at its line breaks and broken at the text
  // width with the Japanese rules (no closing mark or small kana starts a line, no opening bracket
  // ends one).
  std::vector<std::string> lines;
  int text_left = 0, text_top = 0, line_height = 0;
  Rect text_area;  // where the message may draw: inside the frame, between caption and buttons
  int buttons = 1;
  Rect button[2];
  std::string label[2];
};

// The font of the message and the button labels, and the widest a line of the message may
// be (in the widest box); longer lines are broken.
Font ModalTextFont();
constexpr int kModalMaxTextWidth = 568;

// The layout of the box centred in the 620 x 650 client area: as wide as its widest line,
// caption or button row needs (180 to 600 pixels), as tall as its lines.
ModalLayout LayOutModalBox(const ModalBox& box);

// Which button of the box lies under (x, y) in client coordinates: 0 none, 1 the first
// (OK or Yes), 2 the second (No).
int ModalButtonAt(const ModalBox& box, int x, int y);
// Draws the box centred in the 620 x 650 client area over what is already there, its texts
// with smooth edges; `focused` (1 or 2) is the button that Enter presses.
void PaintModalBox(Canvas& client, const ModalBox& box, int focused);

}  // namespace v6

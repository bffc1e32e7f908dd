// Drawing and hit-testing of the modal message boxes shown inside the window.
#pragma once

#include "platform/canvas.h"
#include "platform/window.h"

namespace v6 {

// Which button of the box lies under (x, y) in client coordinates: 0 none, 1 the first
// (OK or Yes), 2 the second (No).
int ModalButtonAt(const ModalBox& box, int x, int y);
// Draws the box centred in the 620 x 650 client area over what is already there;
// `focused` (1 or 2) is the button that Enter presses.
void PaintModalBox(Canvas& client, const ModalBox& box, int focused);

}  // namespace v6

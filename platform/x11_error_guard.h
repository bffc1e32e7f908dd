// The one X error that SDL's own event wait can leave behind when the window closes, let
// pass (see x11_error_guard.cpp). Nothing on systems without X.
#pragma once

namespace v6 {

// Once per program, before SDL's video starts; later calls do nothing.
void ForgiveMessagesToClosedWindows();

}  // namespace v6

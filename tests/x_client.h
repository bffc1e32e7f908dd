// A link of the window tests' own to the X server, through Xlib as SDL has it loaded. Xlib's
// header stays in x_client.cpp, so that its macros (None, Bool, Status, ...) reach no test.
#pragma once

#include <memory>
#include <string>

#include "platform/bitmap.h"

namespace v6test {

// Whether the tests were built with Xlib's header: without it every link fails to open.
bool XlibBuiltIn();

class XLink {
 public:
  // Opens a link to `display`; ok() says whether it did.
  explicit XLink(const std::string& display);
  ~XLink();
  XLink(const XLink&) = delete;
  XLink& operator=(const XLink&) = delete;
  bool ok() const;

  // Asks `window` to close as a window manager would: WM_DELETE_WINDOW.
  bool SendClose(unsigned long window);
  // A window made and destroyed at once: every request to it is answered with BadWindow.
  unsigned long GoneWindow();
  // An empty client message to `window`, as SDL sends to end its wait for events.
  void SendMessage(unsigned long window);
  // A request to show `window`.
  void Map(unsigned long window);
  void Flush();
  // The window's picture from its corner, w x h, as the X server holds it.
  bool ReadImage(unsigned long window, int w, int h, v6::Bitmap* out);
  // Closes the link, reading the server's answers to what was sent: an error among them
  // ends the program through Xlib's default handler.
  void Close();

 private:
  struct Calls;
  std::unique_ptr<Calls> x_;
  void* link_ = nullptr;
};

// Asks the window `window_id` (xdotool's decimal id) on `display` to close.
bool SendWindowClose(const std::string& display, const std::string& window_id);

}  // namespace v6test

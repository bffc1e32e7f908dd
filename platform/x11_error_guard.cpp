// SDL ends its wait for events by sending the window a message over a second link to the X
// server, also when the event came in on the waiting thread itself. The host closes the window
// straight after such an event (a box's last key or click, the close button), and the server
// may take the window's destruction first and answer the message with BadWindow. SDL reads
// that answer as it shuts down, and Xlib's default handler would print it and end the program
// with status 1, before the host is done. A message to a window that is gone has nobody to
// reach, so that error is let pass; every other one goes on to the handler that was there
// before (in the end Xlib's default, which ends the program). Put in before SDL's video
// starts, the handler is the one SDL passes errors on to, and the one SDL puts back before
// it closes its links.
#include "platform/x11_error_guard.h"

#if defined(__unix__) && !defined(__EMSCRIPTEN__) && __has_include(<X11/Xlib.h>)
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>

namespace v6 {
namespace {

XErrorHandler g_earlier_x_errors = nullptr;

int OnXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return g_earlier_x_errors ? g_earlier_x_errors(display, error) : 0;
}

bool InstallXErrorHandler() {
  // The Xlib that SDL uses (already loaded when SDL links it); kept open for good, since
  // the handler stays in it. Without one there is no X server to answer anything.
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY);
  if (!xlib) return false;
  using SetHandler = XErrorHandler (*)(XErrorHandler);
  const auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetErrorHandler"));
  if (!set) return false;
  g_earlier_x_errors = set(OnXError);
  return true;
}

}  // namespace

void ForgiveMessagesToClosedWindows() {
  static const bool installed = InstallXErrorHandler();
  (void)installed;
}

}  // namespace v6
#else
namespace v6 {
void ForgiveMessagesToClosedWindows() {}
}  // namespace v6
#endif

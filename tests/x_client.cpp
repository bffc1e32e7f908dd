// The window tests' own link to the X server. Xlib is loaded at run time, as SDL loads it,
// so that the tests need no link to it of their own.
#include "tests/x_client.h"

#include <type_traits>

#if __has_include(<X11/Xlib.h>)
#include <X11/Xlib.h>
#include <dlfcn.h>
#define V6_TEST_XLIB 1
#endif

namespace v6test {

#ifdef V6_TEST_XLIB

bool XlibBuiltIn() { return true; }

// Xlib's entry points as pointers. decltype takes each signature from the header without using the
// function, so the linker is asked for no Xlib symbol.
struct XLink::Calls {
  decltype(&XOpenDisplay) open_display = nullptr;
  decltype(&XCloseDisplay) close_display = nullptr;
  decltype(&XFlush) flush = nullptr;
  decltype(&XInternAtom) intern_atom = nullptr;
  decltype(&XSendEvent) send_event = nullptr;
  decltype(&XCreateSimpleWindow) create_simple_window = nullptr;
  decltype(&XDestroyWindow) destroy_window = nullptr;
  decltype(&XMapWindow) map_window = nullptr;
  decltype(&XGetImage) get_image = nullptr;

  bool Load() {
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY);
    if (!xlib) return false;
    bool all = true;
    // One name not found leaves the result false for good, so a partly filled table is never used
    // to open a link.
    auto get = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(xlib, name));
      all = all && fn;
    };
    get(open_display, "XOpenDisplay");
    get(close_display, "XCloseDisplay");
    get(flush, "XFlush");
    get(intern_atom, "XInternAtom");
    get(send_event, "XSendEvent");
    get(create_simple_window, "XCreateSimpleWindow");
    get(destroy_window, "XDestroyWindow");
    get(map_window, "XMapWindow");
    get(get_image, "XGetImage");
    return all;
  }
};

// link_ is set only when the library, all its functions and the display are there; the other
// methods test it before they call through the table.
XLink::XLink(const std::string& display) : x_(std::make_unique<Calls>()) {
  if (x_->Load()) link_ = x_->open_display(display.c_str());
}

XLink::~XLink() { Close(); }

bool XLink::ok() const { return link_ != nullptr; }

// Sends the client message a window manager uses to ask for a close. Format 32 makes the receiver
// read the data as longs, the first naming the request. The flush pushes it out of Xlib's buffer
// at once. True means that Xlib could send the event, not that the window acted on it.
bool XLink::SendClose(unsigned long window) {
  if (!link_) return false;
  Display* link = static_cast<Display*>(link_);
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = window;
  message.xclient.message_type = x_->intern_atom(link, "WM_PROTOCOLS", False);
  message.xclient.format = 32;
  message.xclient.data.l[0] = static_cast<long>(x_->intern_atom(link, "WM_DELETE_WINDOW", False));
  message.xclient.data.l[1] = CurrentTime;
  const bool sent = x_->send_event(link, window, False, NoEventMask, &message) != 0;
  x_->flush(link);
  return sent;
}

// Gives an id that was valid and now names no window, by making a one-pixel window and destroying
// it. Both requests may still wait in Xlib's buffer on return, but they keep their order before
// later ones on this link.
unsigned long XLink::GoneWindow() {
  if (!link_) return 0;
  Display* link = static_cast<Display*>(link_);
  const Window gone = x_->create_simple_window(link, DefaultRootWindow(link), 0, 0, 1, 1, 0, 0, 0);
  x_->destroy_window(link, gone);
  return gone;
}

// The message type stays zero, so this is no close request, and nothing is flushed here.
void XLink::SendMessage(unsigned long window) {
  if (!link_) return;
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = window;
  message.xclient.format = 8;
  x_->send_event(static_cast<Display*>(link_), window, False, NoEventMask, &message);
}

void XLink::Map(unsigned long window) {
  if (link_) x_->map_window(static_cast<Display*>(link_), window);
}

void XLink::Flush() {
  if (link_) x_->flush(static_cast<Display*>(link_));
}

bool XLink::ReadImage(unsigned long window, int w, int h, v6::Bitmap* out) {
  if (!link_) return false;
  XImage* image =
      x_->get_image(static_cast<Display*>(link_), window, 0, 0, w, h, AllPlanes, ZPixmap);
  if (!image) return false;
  out->Resize(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const unsigned long p = image->f.get_pixel(image, x, y);  // 0xRRGGBB at depth 24
      // Red and blue change places, as Colour keeps red in the low byte: 0x112233 becomes
      // 0x332211.
      out->SetPixel(
          x, y, static_cast<v6::Colour>(((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16)));
    }
  }
  image->f.destroy_image(image);
  return true;
}

// Clearing link_ lets the destructor run after an explicit Close without closing the display
// twice.
void XLink::Close() {
  if (link_) x_->close_display(static_cast<Display*>(link_));
  link_ = nullptr;
}

#else  // no Xlib header: every link fails to open

bool XlibBuiltIn() { return false; }

struct XLink::Calls {};
XLink::XLink(const std::string&) {}
XLink::~XLink() = default;
bool XLink::ok() const { return false; }
bool XLink::SendClose(unsigned long) { return false; }
unsigned long XLink::GoneWindow() { return 0; }
void XLink::SendMessage(unsigned long) {}
void XLink::Map(unsigned long) {}
void XLink::Flush() {}
bool XLink::ReadImage(unsigned long, int, int, v6::Bitmap*) { return false; }
void XLink::Close() {}

#endif

// The id is parsed, as decimal, only once the link is open. The link closes on return, after
// SendClose has flushed.
bool SendWindowClose(const std::string& display, const std::string& window_id) {
  XLink link(display);
  return link.ok() && link.SendClose(std::stoul(window_id));
}

}  // namespace v6test

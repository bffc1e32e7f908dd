// The contract between the game's main window (the form) and the host that runs it: a
// real SDL window or the headless script host. The host delivers timer ticks, keys, mouse
// and the close request; the form asks the host for the clock, the caption, the timer
// interval, an immediate repaint and modal message boxes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/wording.h"

namespace v6 {

constexpr int kClientWidth = 620;
constexpr int kClientHeight = 650;

// Virtual-key codes the game reads.
namespace vk {
constexpr int Enter = 13, Escape = 27, Space = 32, Left = 37, Up = 38, Right = 39, Down = 40;
constexpr int C = 67, N = 78, X = 88, Y = 89, Z = 90;
}  // namespace vk

enum class MouseButton { Left, Right, Middle };

// A modal message box drawn inside the window: a plain message with OK, or a Yes/No
// question with its own caption and button texts.
struct ModalBox {
  enum class Kind { Ok, YesNo };
  Kind kind = Kind::Ok;
  std::string caption;  // title line of the box
  std::string text;     // UTF-8; a carriage return breaks the line
  std::string yes_label = "はい(&Y)";
  std::string no_label = "いいえ(&N)";
  // How its texts are shown; they are held (logged, recorded) as they are.
  const Wording* wording = nullptr;
};
enum class ModalReply { Ok, Yes, No };

// A picture a window host may copy straight from where it is drawn into the window, instead
// of from the painted client area: the client area's `place` shows `source` with its top-left
// pixel at (left, top). `version` moves on whenever the source is drawn on. A source shown
// `half_again` has each two pixels across and down shown as three: the client area's pixel
// (left + x, top + y) is the source's (2x / 3, 2y / 3).
struct DirectPicture {
  Rect place;
  const Bitmap* source = nullptr;
  int left = 0, top = 0;
  uint64_t version = 0;
  bool half_again = false;
};

// What a host drives.
class WindowClient {
 public:
  virtual ~WindowClient() = default;
  virtual void OnTimer() = 0;
  virtual void OnKeyDown(int vk) = 0;
  virtual void OnKeyUp(int vk) = 0;
  virtual void OnMouseDown(int x, int y, MouseButton button) = 0;
  virtual void OnMouseUp(int x, int y, MouseButton button) = 0;
  virtual void OnMouseMove(int x, int y) = 0;
  // The close request (close box, SIGTERM, SIGINT, end of script); the host then calls
  // OnDestroy and ends.
  virtual void OnClose() = 0;
  virtual void OnDestroy() = 0;
  // Paints the 620 x 650 client area.
  virtual void Paint(Canvas& client) = 0;
  // Brings a canvas that only this host paints up to date, repainting what changed since
  // the last call; after Invalidate everything. The places repainted are added to
  // `changed` (nothing when nothing changed).
  virtual void PaintChanges(Canvas& client, std::vector<Rect>& changed) {
    Paint(client);
    changed.push_back(Rect{0, 0, client.Width(), client.Height()});
  }
  // As PaintChanges, except that a picture nothing lies over may be left out: neither painted
  // into `client` nor among the `changed` places, and described in `direct` for the host to
  // copy itself, after the changed places. False when there is none this time: everything
  // was then painted as PaintChanges paints it.
  virtual bool PaintChangesBut(Canvas& client, std::vector<Rect>& changed, DirectPicture* direct) {
    (void)direct;
    PaintChanges(client, changed);
    return false;
  }
  virtual void Invalidate() {}
  // The key a gamepad's Start button stands for at this moment (the menus take Enter,
  // play takes Space): asked when the button goes down.
  virtual int PadStartKey() { return vk::Space; }
};

// What the form asks of its host.
class HostServices {
 public:
  virtual ~HostServices() = default;
  // Monotonic milliseconds; the frame clock compares against it.
  virtual int64_t NowMs() = 0;
  virtual void SetCaption(const std::string& utf8) = 0;
  virtual void SetTimerInterval(int ms) = 0;
  // Show the client area now (the stage zoom repaints in the middle of a frame).
  virtual void Repaint() = 0;
  // Opens a modal box and runs the host's nested loop until it is answered: timer ticks
  // and painting go on meanwhile. Escape or the close box answer No (or OK).
  virtual ModalReply ShowModal(const ModalBox& box) = 0;
};

}  // namespace v6

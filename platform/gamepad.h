// A gamepad played like the keyboard: the pad's button and stick events become the key-downs
// and key-ups of the keys the game reads, held buttons repeat as held keys do, and a pad
// pulled out lets go of everything it held. The window's pad layer (platform/sdl_pads.h)
// turns SDL's game-controller events into the pad events here.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace v6 {

// The buttons and axes of a game controller, numbered in the standard controller layout (as
// SDL numbers them).
namespace pad {
constexpr int A = 0, B = 1, X = 2, Y = 3, Back = 4, Guide = 5, Start = 6;
constexpr int LeftStick = 7, RightStick = 8, LeftShoulder = 9, RightShoulder = 10;
constexpr int DpadUp = 11, DpadDown = 12, DpadLeft = 13, DpadRight = 14;
constexpr int LeftX = 0, LeftY = 1, RightX = 2, RightY = 3, TriggerLeft = 4, TriggerRight = 5;
}  // namespace pad

// One thing a pad did: a button went down or up, an axis moved to `value` (-32768 to 32767),
// or the pad was pulled out.
struct PadEvent {
  enum class Kind { None, ButtonDown, ButtonUp, Axis, Removed };
  Kind kind = Kind::None;
  int32_t pad = 0;  // which pad, as long as it stays plugged in
  int control = 0;  // the button or the axis
  int value = 0;    // the axis's position
};

// One key event for the form: `repeat` marks a key-down that a held button repeats.
struct PadKey {
  int vk = 0;
  bool down = false;
  bool repeat = false;
  bool operator==(const PadKey&) const = default;
};

// The pad's buttons as the game's keys: the D-pad and the left stick as the arrow keys,
// A as X (shot and barrier), X as Z (shout), B as C (blue bomb), and Start as whatever
// key the form wants for it at the moment it is pressed (Enter on the menus, Space in a run).
class GamepadKeys {
 public:
  // The stick counts as pushed beyond kStickPress and as let go below kStickRelease (of
  // 32767), so a stick resting near the edge of its dead zone does not flicker.
  static constexpr int kStickPress = 16000;
  static constexpr int kStickRelease = 12000;
  // A held key repeats as the X server's keyboard does by default: the first repeat after
  // 660 ms, then 25 a second.
  static constexpr int64_t kRepeatDelayMs = 660;
  static constexpr int64_t kRepeatPeriodMs = 40;

  // The key a controller button stands for; 0 for the buttons the game does not use.
  // Start is not here: its key depends on the screen.
  static int KeyOfButton(int button);

  // Turns one pad event into key events. `now_ms` starts a held key's repeat clock;
  // `start_vk` is the key Start stands for now.
  std::vector<PadKey> Handle(const PadEvent& ev, int64_t now_ms, int start_vk);
  // The key-downs that held keys repeat by `now_ms`, at most one per key however late.
  std::vector<PadKey> Repeats(int64_t now_ms);
  // When the next repeat is due; -1 while nothing is held.
  int64_t NextRepeatMs() const;
  // Lets go of everything every pad holds (the window lost its pads).
  std::vector<PadKey> ReleaseAll();

 private:
  // One input of one pad that holds a key down: a button, or one side of a stick axis.
  struct Input {
    int32_t pad;
    int source;  // a button number, or kAxisSource + axis * 2 + (side > 0)
    auto operator<=>(const Input&) const = default;
  };
  static constexpr int kAxisSource = 1000;
  struct Held {
    int holders = 0;  // inputs holding the key down
    int64_t next_repeat = 0;
  };

  void Press(Input in, int vk, int64_t now_ms, std::vector<PadKey>& out);
  void Release(Input in, std::vector<PadKey>& out);
  void Axis(int32_t which, int axis, int value, int64_t now_ms, std::vector<PadKey>& out);

  std::map<Input, int> inputs_;  // what each held input holds down
  std::map<int, Held> keys_;     // the keys held down, by virtual-key code
};

}  // namespace v6

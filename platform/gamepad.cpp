// The gamepad's buttons and left stick turned into the game's key-downs and key-ups, with
// the held keys' repeats and the release of all a pad held when it is pulled out.
#include "platform/gamepad.h"

#include "platform/window.h"

namespace v6 {

int GamepadKeys::KeyOfButton(int sdl_button) {
  switch (sdl_button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return vk::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return vk::Right;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return vk::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return vk::Down;
    case SDL_CONTROLLER_BUTTON_A:
      return vk::X;  // shot, and the energy barrier while energy is left
    case SDL_CONTROLLER_BUTTON_X:
      return vk::Z;  // shout
    case SDL_CONTROLLER_BUTTON_B:
      return vk::C;  // blue bomb
    default:
      return 0;
  }
}

void GamepadKeys::Press(Input in, int vk, int64_t now_ms, std::vector<PadKey>& out) {
  if (inputs_.count(in)) return;  // already holding
  inputs_[in] = vk;
  Held& k = keys_[vk];
  // A second input on a key already down (the D-pad and the stick both left) is one key:
  // it neither presses again nor restarts the repeat.
  if (k.holders++ == 0) {
    k.next_repeat = now_ms + kRepeatDelayMs;
    out.push_back({vk, true, false});
  }
}

void GamepadKeys::Release(Input in, std::vector<PadKey>& out) {
  auto it = inputs_.find(in);
  if (it == inputs_.end()) return;
  const int vk = it->second;
  inputs_.erase(it);
  auto k = keys_.find(vk);
  if (k != keys_.end() && --k->second.holders == 0) {
    keys_.erase(k);
    out.push_back({vk, false, false});
  }
}

void GamepadKeys::Axis(SDL_JoystickID pad, int axis, int value, int64_t now_ms,
                       std::vector<PadKey>& out) {
  int negative = 0, positive = 0;
  if (axis == SDL_CONTROLLER_AXIS_LEFTX) negative = vk::Left, positive = vk::Right;
  if (axis == SDL_CONTROLLER_AXIS_LEFTY) negative = vk::Up, positive = vk::Down;
  if (negative == 0) return;
  // Releases first: a stick flicked across lets go of one side before it presses the other.
  for (const bool pressing : {false, true}) {
    for (const int side : {-1, 1}) {
      const Input in{pad, kAxisSource + axis * 2 + (side > 0)};
      const int push = value * side;  // how far the stick leans to this side
      const bool held = inputs_.count(in) != 0;
      if (pressing && !held && push > kStickPress) {
        Press(in, side < 0 ? negative : positive, now_ms, out);
      } else if (!pressing && held && push < kStickRelease) {
        Release(in, out);
      }
    }
  }
}

std::vector<PadKey> GamepadKeys::Handle(const SDL_Event& ev, int64_t now_ms, int start_vk) {
  std::vector<PadKey> out;
  switch (ev.type) {
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const Input in{ev.cbutton.which, ev.cbutton.button};
      if (ev.type == SDL_CONTROLLERBUTTONUP) {
        Release(in, out);
        break;
      }
      const int vk = ev.cbutton.button == SDL_CONTROLLER_BUTTON_START
                         ? start_vk
                         : KeyOfButton(ev.cbutton.button);
      if (vk != 0) Press(in, vk, now_ms, out);
      break;
    }
    case SDL_CONTROLLERAXISMOTION:
      Axis(ev.caxis.which, ev.caxis.axis, ev.caxis.value, now_ms, out);
      break;
    case SDL_CONTROLLERDEVICEREMOVED: {
      // A pad pulled out with a button held would leave its key down for good.
      const SDL_JoystickID pad = ev.cdevice.which;
      std::vector<Input> held;
      for (const auto& [in, vk] : inputs_) {
        if (in.pad == pad) held.push_back(in);
      }
      for (const Input& in : held) Release(in, out);
      break;
    }
    default:
      break;
  }
  return out;
}

std::vector<PadKey> GamepadKeys::Repeats(int64_t now_ms) {
  std::vector<PadKey> out;
  for (auto& [vk, k] : keys_) {
    if (now_ms < k.next_repeat) continue;
    out.push_back({vk, true, true});
    // A late loop makes up no missed repeats, as a keyboard does not.
    k.next_repeat += kRepeatPeriodMs;
    if (k.next_repeat <= now_ms) k.next_repeat = now_ms + kRepeatPeriodMs;
  }
  return out;
}

int64_t GamepadKeys::NextRepeatMs() const {
  int64_t next = -1;
  for (const auto& [vk, k] : keys_) {
    if (next < 0 || k.next_repeat < next) next = k.next_repeat;
  }
  return next;
}

std::vector<PadKey> GamepadKeys::ReleaseAll() {
  std::vector<PadKey> out;
  for (const auto& [vk, k] : keys_) out.push_back({vk, false, false});
  inputs_.clear();
  keys_.clear();
  return out;
}

}  // namespace v6

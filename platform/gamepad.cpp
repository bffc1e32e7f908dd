// The gamepad's buttons and left stick turned into the game's key-downs and key-ups, with
// the held keys' repeats and the release of all a pad held when it is pulled out.
#include "platform/gamepad.h"

#include "platform/window.h"

namespace v6 {

int GamepadKeys::KeyOfButton(int button) {
  switch (button) {
    case pad::DpadLeft:
      return vk::Left;
    case pad::DpadRight:
      return vk::Right;
    case pad::DpadUp:
      return vk::Up;
    case pad::DpadDown:
      return vk::Down;
    case pad::A:
      return vk::X;  // shot, and the energy barrier while energy is left
    case pad::X:
      return vk::Z;  // shout
    case pad::B:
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

void GamepadKeys::Axis(int32_t which, int axis, int value, int64_t now_ms,
                       std::vector<PadKey>& out) {
  int negative = 0, positive = 0;
  if (axis == pad::LeftX) negative = vk::Left, positive = vk::Right;
  if (axis == pad::LeftY) negative = vk::Up, positive = vk::Down;
  if (negative == 0) return;
  // Releases first: a stick flicked across lets go of one side before it presses the other.
  for (const bool pressing : {false, true}) {
    for (const int side : {-1, 1}) {
      const Input in{which, kAxisSource + axis * 2 + (side > 0)};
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

std::vector<PadKey> GamepadKeys::Handle(const PadEvent& ev, int64_t now_ms, int start_vk) {
  std::vector<PadKey> out;
  switch (ev.kind) {
    case PadEvent::Kind::ButtonDown: {
      const int vk = ev.control == pad::Start ? start_vk : KeyOfButton(ev.control);
      if (vk != 0) Press(Input{ev.pad, ev.control}, vk, now_ms, out);
      break;
    }
    case PadEvent::Kind::ButtonUp:
      Release(Input{ev.pad, ev.control}, out);
      break;
    case PadEvent::Kind::Axis:
      Axis(ev.pad, ev.control, ev.value, now_ms, out);
      break;
    case PadEvent::Kind::Removed: {
      // A pad pulled out with a button held would leave its key down for good.
      std::vector<Input> held;
      for (const auto& [in, vk] : inputs_) {
        if (in.pad == ev.pad) held.push_back(in);
      }
      for (const Input& in : held) Release(in, out);
      break;
    }
    case PadEvent::Kind::None:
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

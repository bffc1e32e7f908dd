// The gamepads of the window: plugged in and pulled out as SDL reports them, their events
// turned into the game's keys (platform/gamepad.h) for the open box or the form.
#include "platform/sdl_pads.h"

#include <SDL.h>

#include "platform/sdl_host_impl.h"

namespace v6 {

static_assert(pad::A == SDL_CONTROLLER_BUTTON_A && pad::Start == SDL_CONTROLLER_BUTTON_START &&
                  pad::DpadRight == SDL_CONTROLLER_BUTTON_DPAD_RIGHT &&
                  pad::LeftY == SDL_CONTROLLER_AXIS_LEFTY &&
                  pad::TriggerRight == SDL_CONTROLLER_AXIS_TRIGGERRIGHT,
              "the pad's buttons and axes are numbered as SDL numbers them");

PadEvent PadEventOf(const SDL_Event& ev) {
  PadEvent out;
  switch (ev.type) {
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      out.kind = ev.type == SDL_CONTROLLERBUTTONDOWN ? PadEvent::Kind::ButtonDown
                                                     : PadEvent::Kind::ButtonUp;
      out.pad = ev.cbutton.which;
      out.control = ev.cbutton.button;
      break;
    case SDL_CONTROLLERAXISMOTION:
      out.kind = PadEvent::Kind::Axis;
      out.pad = ev.caxis.which;
      out.control = ev.caxis.axis;
      out.value = ev.caxis.value;
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      out.kind = PadEvent::Kind::Removed;
      out.pad = ev.cdevice.which;
      break;
    default:
      break;
  }
  return out;
}

// Key events from the gamepads, to the open box or to the form.
void SdlHost::Impl::DeliverPadKeys(const std::vector<PadKey>& keys) {
  for (const PadKey& k : keys) {
    if (menu.open()) {
      HandleMenuPadKey(k);
      continue;
    }
    if (!boxes.empty() && options.boxes_take_input) {
      HandleBoxPadKey(*boxes.back(), k);
      continue;
    }
    if (!client) continue;
    KeyToClient(k.vk, k.down);
  }
}

void SdlHost::Impl::HandlePad(const SDL_Event& ev) {
  if (ev.type == SDL_CONTROLLERDEVICEADDED) {
    if (SDL_GameController* pad = SDL_GameControllerOpen(ev.cdevice.which)) {
      const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
      if (pads.count(id)) {
        SDL_GameControllerClose(pad);  // already open: the one at start-up seen twice
      } else {
        pads[id] = pad;
      }
    }
    return;
  }
  if (ev.type == SDL_CONTROLLERDEVICEREMOVED) {
    auto it = pads.find(ev.cdevice.which);
    if (it != pads.end()) {
      SDL_GameControllerClose(it->second);
      pads.erase(it);
    }
  }
  // Back (Select) is the window's, as F1 is: it opens the menu and closes it again. The
  // game reads no key from it, so its release has nothing to let go.
  if (ev.type == SDL_CONTROLLERBUTTONDOWN && ev.cbutton.button == SDL_CONTROLLER_BUTTON_BACK) {
    if (menu.open()) {
      CloseMenu();
    } else {
      OpenMenu();
    }
    return;
  }
  const int start = client ? client->PadStartKey() : vk::Space;
  DeliverPadKeys(pad_keys.Handle(PadEventOf(ev), NowMs(), start));
}

void SdlHost::Impl::StartPads() {
  if (pads_tried) return;
  pads_tried = true;
  // Gamepads are a bonus: without the subsystem the keyboard still plays. Pads already
  // plugged in arrive as device-added events, like those plugged in later.
  pads_started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

void SdlHost::Impl::ClosePads() {
  for (auto& [id, pad] : pads) SDL_GameControllerClose(pad);
  pads.clear();
  if (pads_started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  pads_started = false;
}

}  // namespace v6

// The open modal boxes, the last opened on top, and input on them: Enter, Space, Y, N and
// Escape answer, the arrows and Tab move the focus, a click answers with the button it went
// down and came up on, and a pad's Start or A answers with the focused button.
#include <SDL.h>

#include "platform/modal_box.h"
#include "platform/sdl_host_impl.h"

namespace v6 {

ModalReply ReplyOfButton(const ModalBox& box, int button) {
  if (box.kind == ModalBox::Kind::Ok) return ModalReply::Ok;
  return button == 2 ? ModalReply::No : ModalReply::Yes;
}

// What a box answers when it is dismissed: Escape or a close request.
ModalReply DismissReply(const ModalBox& box) {
  return box.kind == ModalBox::Kind::Ok ? ModalReply::Ok : ModalReply::No;
}

bool SdlHost::Impl::WaitForAnswer(OpenBox& open) {
  boxes.push_back(&open);
  dirty = true;
  Loop([&] { return open.answered || close_requested; });
  boxes.pop_back();
  dirty = true;
  return open.answered;
}

void SdlHost::Impl::HandleBoxKey(OpenBox& b, const SDL_KeyboardEvent& key) {
  if (key.repeat) return;  // a held key does not answer a box that opened under it
  const ModalBox& box = *b.box;
  const bool yes_no = box.kind == ModalBox::Kind::YesNo;
  auto answer = [&](ModalReply r) { b.answered = true, b.reply = r; };
  switch (key.keysym.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_SPACE:
      answer(ReplyOfButton(box, b.focused));
      break;
    case SDLK_ESCAPE:
      answer(DismissReply(box));
      break;
    case SDLK_y:
      if (yes_no) answer(ModalReply::Yes);
      break;
    case SDLK_n:
      if (yes_no) answer(ModalReply::No);
      break;
    case SDLK_LEFT:
    case SDLK_RIGHT:
    case SDLK_TAB:
      if (yes_no) b.focused = 3 - b.focused;
      break;
    default:
      break;
  }
  dirty = true;
}

void SdlHost::Impl::HandleBoxMouse(OpenBox& b, const SDL_MouseButtonEvent& m, bool down) {
  if (m.button != SDL_BUTTON_LEFT) return;
  int x = 0, y = 0;
  ToClient(m.x, m.y, &x, &y);
  const int button = ModalButtonAt(*b.box, x, y);
  if (down) {
    b.pressed = button;
    if (button != 0) b.focused = button;
  } else {
    if (button != 0 && button == b.pressed) {
      b.answered = true;
      b.reply = ReplyOfButton(*b.box, button);
    }
    b.pressed = 0;
  }
  dirty = true;
}

// A gamepad's buttons on an open box: Start or A's Enter or Space answers with the
// focused button, left and right move the focus, as the keys do.
void SdlHost::Impl::HandleBoxPadKey(OpenBox& b, const PadKey& k) {
  if (!k.down || k.repeat) return;
  if (k.vk == vk::Enter || k.vk == vk::Space) {
    b.answered = true;
    b.reply = ReplyOfButton(*b.box, b.focused);
  } else if ((k.vk == vk::Left || k.vk == vk::Right) && b.box->kind == ModalBox::Kind::YesNo) {
    b.focused = 3 - b.focused;
  }
  dirty = true;
}

}  // namespace v6

// Keys, the mouse and pads through the window host: in the game's terms at any scale, the
// window's own keys kept from the form, a pad answering a box, and a pad plugged in and
// pulled out while the window is open.
#include <SDL.h>
#include <signal.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "platform/controls.h"
#include "platform/modal_box.h"
#include "tests/host_window.h"

namespace {

using v6test::HostWindow;
using v6test::OpenSession;
using v6test::TestBox;
using v6test::VirtualPad;

TEST_F(HostWindow, KeysAndMouseReachTheFormInGameTermsAtScale2) {
  auto s = OpenSession(2);
  ASSERT_TRUE(s);
  const std::vector<int> want_keys = {'Z', 37, 13, 13, 27, 32, '5', 'C'};
  s->form.script = [&](int tick) {
    if (tick == 2) {
      Xdotool("0.2", {"key", "--delay", "50", "z", "Left", "Return", "KP_Enter", "Escape", "space",
                      "5", "F2", "c", "mousemove", "--window", "%1", "201", "101", "click", "3"});
    }
    if (s->form.key_downs.size() >= want_keys.size() && s->form.events.size() >= 2) {
      raise(SIGTERM);
    }
  };
  EXPECT_EQ(s->host->Run(), 0);
  EXPECT_EQ(s->form.key_downs, want_keys);
  EXPECT_EQ(s->form.events, (std::vector<std::string>{"down 100 50 1", "up", "close", "destroy"}));
}

// The window's own keys change the window and reach neither the form nor, as a release,
// its key-up handler: Enter with Alt down would otherwise open the cat panel.
TEST_F(HostWindow, TheWindowsOwnKeysNeverReachTheForm) {
  auto s = OpenSession(1);
  ASSERT_TRUE(s);
  s->form.script = [&](int tick) {
    if (tick == 2) {
      Xdotool("0.2", {"key", "--delay", "80", "alt+Return", "alt+KP_Enter", "alt+Return", "F10",
                      "F10", "F11", "F11", "alt+KP_Enter", "z"});
    }
    if (!s->form.key_ups.empty()) raise(SIGTERM);
  };
  EXPECT_EQ(s->host->Run(), 0);
  EXPECT_FALSE(s->form.ran_out) << "the last key never arrived";
  EXPECT_EQ(s->form.key_downs, std::vector<int>{'Z'});
  EXPECT_EQ(s->form.key_ups, std::vector<int>{'Z'});
}

// An open box takes the pad as it takes the keys: the D-pad moves the focus, Start answers
// with the focused button, and nothing reaches the form.
TEST_F(HostWindow, APadAnswersAnOpenBox) {
  auto s = OpenSession(1);
  ASSERT_TRUE(s);
  const SDL_VirtualJoystickDesc desc = VirtualPad();
  const int device = SDL_JoystickAttachVirtualEx(&desc);
  SDL_Joystick* pad = device >= 0 ? SDL_JoystickOpen(device) : nullptr;
  ASSERT_TRUE(pad) << "no virtual pad: " << SDL_GetError();
  const v6::ModalBox box = TestBox(v6::ModalBox::Kind::YesNo);
  std::optional<v6::ModalReply> reply;
  // One press or release every few ticks, counted from the box's opening.
  const std::vector<std::pair<int, bool>> presses = {{SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true},
                                                     {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false},
                                                     {SDL_CONTROLLER_BUTTON_START, true},
                                                     {SDL_CONTROLLER_BUTTON_START, false}};
  int opened = -1;
  s->form.script = [&](int tick) {
    if (tick == 3) {
      opened = tick;
      reply = s->host->ShowModal(box);
      raise(SIGTERM);
      return;
    }
    const int step = opened < 0 ? -1 : (tick - opened) / 3 - 1;
    if (step >= 0 && step < static_cast<int>(presses.size()) && (tick - opened) % 3 == 0) {
      SDL_JoystickSetVirtualButton(pad, presses[step].first,
                                   presses[step].second ? SDL_PRESSED : SDL_RELEASED);
    }
  };
  EXPECT_EQ(s->host->Run(), 0);
  SDL_JoystickClose(pad);
  SDL_JoystickDetachVirtual(device);
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(*reply, v6::ModalReply::No) << "the focus did not move to No, or Start did not answer";
  EXPECT_FALSE(s->form.ran_out) << "the box was not answered";
  EXPECT_TRUE(s->form.key_downs.empty()) << "the pad's keys reached the form under the box";
}

// A pad plugged in while the window is open plays at once, and pulled out with its buttons
// held lets go of them. The pad is SDL's virtual one, which SDL reports like a real one.
TEST_F(HostWindow, APadPluggedInWhileTheWindowIsOpenPlaysAndLetsGoWhenPulledOut) {
  auto s = OpenSession(1);
  ASSERT_TRUE(s);
  const SDL_VirtualJoystickDesc desc = VirtualPad();
  int device = -1;
  SDL_Joystick* pad = nullptr;
  bool plugged = false, unplugged = false;
  s->form.script = [&](int tick) {
    if (tick == 2) {
      device = SDL_JoystickAttachVirtualEx(&desc);
      pad = device >= 0 ? SDL_JoystickOpen(device) : nullptr;
      plugged = pad != nullptr;
      if (!plugged) raise(SIGTERM);
    }
    if (tick == 5) {
      SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
      SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    }
    // Pulled out once both keys are down, however long that took.
    if (tick > 5 && !unplugged && s->form.key_downs.size() >= 2) {
      SDL_JoystickClose(pad);
      SDL_JoystickDetachVirtual(device);
      unplugged = true;
    }
    if (unplugged && s->form.key_ups.size() >= 2) raise(SIGTERM);
  };
  EXPECT_EQ(s->host->Run(), 0);
  ASSERT_TRUE(plugged) << "no virtual pad: " << SDL_GetError();
  EXPECT_FALSE(s->form.ran_out) << "the pad's keys did not all arrive";
  // A is X and the stick pushed left is Left; a held key may repeat before the pad goes.
  std::vector<int> downs = s->form.key_downs, ups = s->form.key_ups;
  std::sort(ups.begin(), ups.end());
  EXPECT_EQ(ups, (std::vector<int>{v6::vk::Left, v6::vk::X}));
  ASSERT_GE(downs.size(), 2u);
  for (int vk : downs) EXPECT_TRUE(vk == v6::vk::Left || vk == v6::vk::X) << vk;
  EXPECT_NE(std::find(downs.begin(), downs.end(), v6::vk::Left), downs.end());
  EXPECT_NE(std::find(downs.begin(), downs.end(), v6::vk::X), downs.end());
}

}  // namespace

// The gamepad as the game's keys: which button is which key, the stick's dead zone, held
// buttons repeating like held keys, a pad pulled out letting go, and a whole session played
// on the pad reaching the same world as the same session played on the keyboard.
#include "platform/gamepad.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/headless.h"
#include "platform/sdl_pads.h"
#include "platform/window.h"
#include "tests/session_fixture.h"

namespace {

using v6::GamepadKeys;
using v6::PadKey;
namespace vk = v6::vk;

// The pad's events as SDL reports them, through the window's translation.
v6::PadEvent Button(int button, bool down, SDL_JoystickID pad = 0) {
  SDL_Event ev{};
  ev.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  ev.cbutton.which = pad;
  ev.cbutton.button = static_cast<Uint8>(button);
  ev.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
  return v6::PadEventOf(ev);
}

v6::PadEvent Axis(int axis, int value, SDL_JoystickID pad = 0) {
  SDL_Event ev{};
  ev.type = SDL_CONTROLLERAXISMOTION;
  ev.caxis.which = pad;
  ev.caxis.axis = static_cast<Uint8>(axis);
  ev.caxis.value = static_cast<Sint16>(value);
  return v6::PadEventOf(ev);
}

v6::PadEvent Removed(SDL_JoystickID pad) {
  SDL_Event ev{};
  ev.type = SDL_CONTROLLERDEVICEREMOVED;
  ev.cdevice.which = pad;
  return v6::PadEventOf(ev);
}

PadKey Down(int vk) { return {vk, true, false}; }
PadKey Up(int vk) { return {vk, false, false}; }
PadKey Again(int vk) { return {vk, true, true}; }

TEST(GamepadKeys, EachButtonPressesAndReleasesItsKey) {
  struct Case {
    int button;
    int vk;  // 0: the game has no use for it
  };
  const Case cases[] = {
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, vk::Left},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, vk::Right},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, vk::Up},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, vk::Down},
      {SDL_CONTROLLER_BUTTON_A, vk::X},
      {SDL_CONTROLLER_BUTTON_X, vk::Z},
      {SDL_CONTROLLER_BUTTON_B, vk::C},
      {SDL_CONTROLLER_BUTTON_Y, 0},
      {SDL_CONTROLLER_BUTTON_BACK, 0},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    GamepadKeys pad;
    const std::vector<PadKey> none;
    EXPECT_EQ(pad.Handle(Button(c.button, true), 0, vk::Space),
              c.vk ? std::vector<PadKey>{Down(c.vk)} : none);
    EXPECT_EQ(pad.Handle(Button(c.button, true), 5, vk::Space), none) << "a second press";
    EXPECT_EQ(pad.Handle(Button(c.button, false), 10, vk::Space),
              c.vk ? std::vector<PadKey>{Up(c.vk)} : none);
    EXPECT_EQ(pad.NextRepeatMs(), -1) << "nothing is held";
  }
}

TEST(GamepadKeys, StartIsTheKeyTheFormAsksForWhenItGoesDown) {
  GamepadKeys pad;
  EXPECT_EQ(pad.Handle(Button(SDL_CONTROLLER_BUTTON_START, true), 0, vk::Enter),
            std::vector<PadKey>{Down(vk::Enter)});
  // The screen changed while Start was held: the release lets go of the key it pressed.
  EXPECT_EQ(pad.Handle(Button(SDL_CONTROLLER_BUTTON_START, false), 10, vk::Space),
            std::vector<PadKey>{Up(vk::Enter)});
  EXPECT_EQ(pad.Handle(Button(SDL_CONTROLLER_BUTTON_START, true), 20, vk::Space),
            std::vector<PadKey>{Down(vk::Space)});
}

TEST(GamepadKeys, TheStickPressesArrowsBeyondItsDeadZoneAndLetsGoNearTheMiddle) {
  struct Step {
    int axis;
    int value;
    std::vector<PadKey> want;
  };
  const int press = GamepadKeys::kStickPress, release = GamepadKeys::kStickRelease;
  const Step steps[] = {
      {SDL_CONTROLLER_AXIS_LEFTX, press, {}},  // on the edge of the dead zone: nothing yet
      {SDL_CONTROLLER_AXIS_LEFTX, -press, {}},
      {SDL_CONTROLLER_AXIS_LEFTX, -press - 1, {Down(vk::Left)}},
      {SDL_CONTROLLER_AXIS_LEFTX, -release, {}},  // between the two bounds it stays held
      {SDL_CONTROLLER_AXIS_LEFTX, -32768, {}},
      {SDL_CONTROLLER_AXIS_LEFTX, -release + 1, {Up(vk::Left)}},
      {SDL_CONTROLLER_AXIS_LEFTX, -release, {}},  // back out, but not past the press bound
      {SDL_CONTROLLER_AXIS_LEFTX, -32768, {Down(vk::Left)}},
      {SDL_CONTROLLER_AXIS_LEFTX, 32767, {Up(vk::Left), Down(vk::Right)}},  // flicked across
      {SDL_CONTROLLER_AXIS_LEFTY, 20000, {Down(vk::Down)}},
      {SDL_CONTROLLER_AXIS_LEFTY, -20000, {Up(vk::Down), Down(vk::Up)}},
      {SDL_CONTROLLER_AXIS_RIGHTX, -32768, {}},  // the right stick is not used
      {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, {}},
      {SDL_CONTROLLER_AXIS_LEFTX, 0, {Up(vk::Right)}},
      {SDL_CONTROLLER_AXIS_LEFTY, 0, {Up(vk::Up)}},
  };
  GamepadKeys pad;
  int i = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE("step " + std::to_string(i++));
    EXPECT_EQ(pad.Handle(Axis(s.axis, s.value), 0, vk::Space), s.want);
  }
}

TEST(GamepadKeys, TheDpadAndTheStickOnOneSideAreOneKey) {
  GamepadKeys pad;
  EXPECT_EQ(pad.Handle(Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true), 0, vk::Space),
            std::vector<PadKey>{Down(vk::Left)});
  EXPECT_TRUE(pad.Handle(Axis(SDL_CONTROLLER_AXIS_LEFTX, -32768), 100, vk::Space).empty());
  EXPECT_TRUE(pad.Handle(Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false), 200, vk::Space).empty())
      << "the stick still holds Left";
  // The repeat runs from the first press, not from the second input.
  EXPECT_EQ(pad.NextRepeatMs(), GamepadKeys::kRepeatDelayMs);
  EXPECT_EQ(pad.Handle(Axis(SDL_CONTROLLER_AXIS_LEFTX, 0), 300, vk::Space),
            std::vector<PadKey>{Up(vk::Left)});
}

TEST(GamepadKeys, AHeldButtonRepeatsLikeAHeldKeyAndStopsWhenLetGo) {
  const int64_t delay = GamepadKeys::kRepeatDelayMs, period = GamepadKeys::kRepeatPeriodMs;
  GamepadKeys pad;
  const int64_t t0 = 1000;
  ASSERT_EQ(pad.Handle(Button(SDL_CONTROLLER_BUTTON_A, true), t0, vk::Space),
            std::vector<PadKey>{Down(vk::X)});
  struct Poll {
    int64_t at;
    std::vector<PadKey> want;
  };
  const Poll polls[] = {
      {t0 + delay - 1, {}},
      {t0 + delay, {Again(vk::X)}},
      {t0 + delay, {}},  // once per due time
      {t0 + delay + period - 1, {}},
      {t0 + delay + period, {Again(vk::X)}},
      // A loop that wakes far too late gets one repeat, not the missed ones, and the next
      // one a period later.
      {t0 + delay + 20 * period, {Again(vk::X)}},
      {t0 + delay + 21 * period - 1, {}},
      {t0 + delay + 21 * period, {Again(vk::X)}},
  };
  for (const Poll& p : polls) {
    SCOPED_TRACE(p.at - t0);
    EXPECT_EQ(pad.Repeats(p.at), p.want);
  }
  EXPECT_EQ(pad.NextRepeatMs(), t0 + delay + 22 * period);
  EXPECT_EQ(pad.Handle(Button(SDL_CONTROLLER_BUTTON_A, false), t0 + 5000, vk::Space),
            std::vector<PadKey>{Up(vk::X)});
  EXPECT_TRUE(pad.Repeats(t0 + 10000).empty());
  EXPECT_EQ(pad.NextRepeatMs(), -1);
}

TEST(GamepadKeys, APadPulledOutLetsGoOfWhatItHeldAndNothingElse) {
  GamepadKeys pad;
  const SDL_JoystickID first = 3, second = 7;
  pad.Handle(Button(SDL_CONTROLLER_BUTTON_A, true, first), 0, vk::Space);
  pad.Handle(Axis(SDL_CONTROLLER_AXIS_LEFTX, 30000, first), 0, vk::Space);
  pad.Handle(Button(SDL_CONTROLLER_BUTTON_X, true, second), 0, vk::Space);
  pad.Handle(Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true, second), 0, vk::Space);
  // Right stays down: the second pad's D-pad holds it too.
  EXPECT_EQ(pad.Handle(Removed(first), 10, vk::Space), std::vector<PadKey>{Up(vk::X)});
  // A late release from the pad that is gone changes nothing.
  EXPECT_TRUE(pad.Handle(Button(SDL_CONTROLLER_BUTTON_A, false, first), 20, vk::Space).empty());
  EXPECT_EQ(pad.ReleaseAll(), (std::vector<PadKey>{Up(vk::Right), Up(vk::Z)}));
  EXPECT_EQ(pad.NextRepeatMs(), -1);
}

// A whole session, once from pad events through the mapper into the form, once from the
// equivalent keys in a headless script: the two worlds must dump the same. Start is asked of
// the form itself, so it must be Enter on the title and cat panel and Space in the run.
TEST(GamepadSession, PlayedOnThePadReachesTheSameWorldAsOnTheKeys) {
  struct Step {
    std::vector<v6::PadEvent> pad;  // fed to the mapper, its keys to the form
    int repeats;                    // then this many repeat rounds of what is held
    std::string keys;               // the same on the keyboard, as script lines
  };
  const int kStart = SDL_CONTROLLER_BUTTON_START;
  const Step steps[] = {
      {{Button(kStart, true), Button(kStart, false)}, 0, "down Enter\nup Enter"},  // panel
      {{Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true)}, 0, "down Right"},         // the next cat
      {{Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false)}, 0, "up Right"},
      {{Button(kStart, true), Button(kStart, false)}, 0, "down Enter\nup Enter"},  // chosen
      {{}, 0, ""},
      {{Axis(SDL_CONTROLLER_AXIS_LEFTX, -30000), Axis(SDL_CONTROLLER_AXIS_LEFTY, 30000)},
       0,
       "down Left\ndown Down"},
      {{Button(SDL_CONTROLLER_BUTTON_X, true)}, 0, "down Z"},
      {{Axis(SDL_CONTROLLER_AXIS_LEFTX, 0)}, 0, "up Left"},
      {{Axis(SDL_CONTROLLER_AXIS_LEFTY, 0), Button(SDL_CONTROLLER_BUTTON_X, false)},
       0,
       "up Down\nup Z"},
      // The barrier: X held spends energy on its press and on each repeat.
      {{Button(SDL_CONTROLLER_BUTTON_A, true)}, 2, "down X\ndown X\ndown X"},
      {{Button(SDL_CONTROLLER_BUTTON_A, false)}, 0, "up X"},
      {{Button(SDL_CONTROLLER_BUTTON_B, true), Button(SDL_CONTROLLER_BUTTON_B, false)},
       0,
       "down C\nup C"},
      {{Button(kStart, true), Button(kStart, false)}, 0, "down Space\nup Space"},  // pause
      {{}, 0, ""},
      {{Button(kStart, true), Button(kStart, false)}, 0, "down Space\nup Space"},  // on again
      {{Button(SDL_CONTROLLER_BUTTON_A, true)}, 0, "down X"},  // a shot, the energy spent
      {{Removed(0)}, 0, "up X"},                               // pulled out with A held
  };
  const std::string root_pad = v6test::RootWithRecords("pad"),
                    root_keys = v6test::RootWithRecords("keys");
  v6test::Session on_pad(root_pad, 11), on_keys(root_keys, 11);
  GamepadKeys pad;
  int64_t ms = 0;
  for (const Step& s : steps) {
    for (const v6::PadEvent& ev : s.pad) {
      for (const PadKey& k : pad.Handle(ev, ms, on_pad.form().PadStartKey())) {
        if (k.down)
          on_pad.form().OnKeyDown(k.vk);
        else
          on_pad.form().OnKeyUp(k.vk);
      }
    }
    for (int r = 0; r < s.repeats; ++r) {
      ms = pad.NextRepeatMs();
      for (const PadKey& k : pad.Repeats(ms)) on_pad.form().OnKeyDown(k.vk);
    }
    ms += 1000;
    on_pad.Run("tick 3");
    on_keys.Run(s.keys + "\ntick 3");
  }
  const std::string dump_pad = v6::DumpState(on_pad.form(), on_pad.s.caption());
  const std::string dump_keys = v6::DumpState(on_keys.form(), on_keys.s.caption());
  EXPECT_EQ(dump_pad, dump_keys);
  // The session did reach a run with the second cat (3 energy points, 2 blue bombs): the
  // barrier took all three points, one bomb went, and the pause is off again.
  const v6::World& w = on_pad.world();
  EXPECT_FALSE(on_pad.form().c.start_box->visible);
  EXPECT_EQ(w.chosen_cat, 1);
  EXPECT_EQ(w.my.energy, 0);
  EXPECT_EQ(w.my.bombs, 1);
  EXPECT_EQ(w.paused, 0);
  EXPECT_EQ(w.shot_key, 0) << "pulling the pad out released X";
}

}  // namespace

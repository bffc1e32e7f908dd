// The window's own menu (F1) through the window host: over the paused game (no tick, key,
// click or pad button reaches the form, and the game's clock stands still), with the keys,
// the mouse and a pad each changing a setting that is then written into the settings file
// whole; the pad's Back closes it and opens it again, F1 closes it and the keys are the
// game's again. Its page of looks tells the game what it chose, and the banner it turns on
// lies over the field of the window's picture.
#include <SDL.h>
#include <signal.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "platform/display_settings.h"
#include "tests/host_window.h"

namespace {

using v6test::HostWindow;
using v6test::VirtualPad;

TEST_F(HostWindow, TheMenuTakesKeysMouseAndPadOverThePausedGameAndSavesWhole) {
  const std::string settings = work_ + "/config/settings.txt";
  v6test::Session s;
  v6::SdlHostOptions options;
  options.settings_path = settings;
  std::vector<std::string> languages;
  options.on_language = [&](const std::string& code) { languages.push_back(code); };
  ASSERT_TRUE(v6test::OpenWith(s, options));

  const SDL_VirtualJoystickDesc desc = VirtualPad();
  const int device = SDL_JoystickAttachVirtualEx(&desc);
  SDL_Joystick* pad = device >= 0 ? SDL_JoystickOpen(device) : nullptr;
  ASSERT_TRUE(pad) << "no virtual pad: " << SDL_GetError();

  // The game's clock as each tick saw it: it must not jump over the time the menu was open.
  std::vector<int64_t> clock_at_tick;
  int ticks_at_open = -1;
  s.form.script = [&](int tick) {
    clock_at_tick.push_back(s.host->NowMs());
    if (tick == 2) {
      // F1, a z that must not reach the form, Right on the language (English), then a
      // click on the left half of the effects' value (100 -> 90), a second's wait.
      Xdotool("0.2", {"key", "--delay", "100", "F1", "z", "Right", "mousemove", "--window", "%1",
                      "400", "236", "click", "1", "sleep", "1"});
    }
    if (!s.form.key_downs.empty()) raise(SIGTERM);
  };
  // The pad, fed while the menu is open (no tick comes then, but paints do): from the
  // clicked effects up to the music and left (100 -> 90), one press or release every few
  // paints; then Back closes the menu (the ticks come again), Back opens it once more, and
  // F1 closes it before a z, which reaches the form only if Back had opened the menu.
  const std::vector<std::pair<int, bool>> presses = {{SDL_CONTROLLER_BUTTON_DPAD_UP, true},
                                                     {SDL_CONTROLLER_BUTTON_DPAD_UP, false},
                                                     {SDL_CONTROLLER_BUTTON_DPAD_LEFT, true},
                                                     {SDL_CONTROLLER_BUTTON_DPAD_LEFT, false}};
  int paints = 0;
  size_t pressed = 0;
  enum class Back { Menu, Closing, Closed, Opening, Done } back = Back::Menu;
  int ticks_at_back = -1;
  const auto set_back = [&](bool down) {
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_BACK,
                                 down ? SDL_PRESSED : SDL_RELEASED);
  };
  s.form.on_paint = [&] {
    // The bound, which the form's ticks cannot keep while the menu holds them.
    if (!s.form.ran_out &&
        std::chrono::steady_clock::now() - s.form.started > std::chrono::seconds(30)) {
      s.form.ran_out = true;
      raise(SIGTERM);
    }
    const std::string file = v6test::ReadText(settings);
    if (ticks_at_open < 0 && file.find("volume.effects=90") != std::string::npos) {
      ticks_at_open = s.form.ticks;
    }
    if (ticks_at_open < 0 || ++paints % 3 != 0) return;
    if (pressed < presses.size()) {
      SDL_JoystickSetVirtualButton(pad, presses[pressed].first,
                                   presses[pressed].second ? SDL_PRESSED : SDL_RELEASED);
      ++pressed;
      return;
    }
    // The loop reads the pad before its next paint or tick, so each step below sees what
    // the one before it did.
    switch (back) {
      case Back::Menu:
        if (file.find("volume.music=90") == std::string::npos) break;
        EXPECT_EQ(s.form.ticks, ticks_at_open) << "ticks reached the form under the menu";
        ticks_at_back = s.form.ticks;
        set_back(true);
        back = Back::Closing;
        break;
      case Back::Closing:
        set_back(false);
        back = Back::Closed;
        break;
      case Back::Closed:
        if (s.form.ticks == ticks_at_back) break;  // not yet closed
        set_back(true);
        back = Back::Opening;
        break;
      case Back::Opening:
        set_back(false);
        back = Back::Done;
        Xdotool("0.1", {"key", "--delay", "100", "F1", "z"});
        break;
      case Back::Done:
        break;
    }
  };
  EXPECT_EQ(s.host->Run(), 0);
  SDL_JoystickClose(pad);
  SDL_JoystickDetachVirtual(device);
  EXPECT_FALSE(s.form.ran_out) << "the menu did not take every input";
  EXPECT_EQ(back, Back::Done) << "the pad's Back did not close the menu";
  // Only the z typed after F1 closed the menu reached the form.
  EXPECT_EQ(s.form.key_downs, std::vector<int>{'Z'});
  EXPECT_TRUE(s.form.events.empty() || s.form.events.front() == "close") << "a click got through";
  EXPECT_EQ(languages, std::vector<std::string>{"en"});
  // Written whole: every setting, the three changed.
  std::string problem;
  v6::DisplaySettings want;
  want.language = "en";
  want.music_volume = 90;
  want.effects_volume = 90;
  EXPECT_EQ(v6::ReadDisplaySettings(settings, &problem), want) << v6test::ReadText(settings);
  EXPECT_EQ(problem, "");
  EXPECT_NE(v6test::ReadText(settings).find("key.shout=Z\n"), std::string::npos);
  // The clock stood still: no gap between ticks as long as the second the menu was open.
  for (size_t i = 1; i < clock_at_tick.size(); ++i) {
    EXPECT_LT(clock_at_tick[i] - clock_at_tick[i - 1], 700) << "tick " << i;
  }
}

// The looks page, by the keys: each look turned on is told to the game and kept in the
// settings file; with the banners on, the window lays the game's line over the field it
// names, with the key moved to J named as it lies, and leaves the rest of the picture be.
TEST_F(HostWindow, TheLooksPageTellsTheGameAndTheBannerLiesOverTheField) {
  const std::string settings = work_ + "/config/settings.txt";
  v6test::Session s;
  v6::SdlHostOptions options;
  options.settings_path = settings;
  options.remembered.keys[5] = v6::KeyPlaceNamed("J");  // the shot
  std::vector<v6::LookChoices> told;
  options.on_look = [&](const v6::LookChoices& look) { told.push_back(look); };
  std::string named;
  options.banner = [&](const std::function<std::string(int vk)>& key_name) {
    named = key_name('X');
    return v6::Banner{"GAME OVER", v6::Rect{0, 0, 450, 600}};
  };
  ASSERT_TRUE(v6test::OpenWith(s, options));

  v6::Bitmap shown;
  int closed_at = -1;
  s.form.script = [&](int tick) {
    if (tick == 2) {
      // F1, down to the looks (the sixth line), in, and each of the three one step on.
      Xdotool("0.2", {"key", "--delay", "100", "F1", "Down", "Down", "Down", "Down", "Down",
                      "Return", "Right", "Down", "Right", "Down", "Right", "F1"});
    }
    // The first ticks after the menu closed; a few more for the picture to reach the server.
    if (tick > 2 && closed_at < 0 && told.size() == 3) closed_at = tick;
    if (closed_at > 0 && tick == closed_at + 5) {
      EXPECT_TRUE(ReadWindowFromX(&shown));
      raise(SIGTERM);
    }
  };
  EXPECT_EQ(s.host->Run(), 0);
  EXPECT_FALSE(s.form.ran_out) << v6test::ReadText(settings);
  ASSERT_EQ(told.size(), 3u);
  EXPECT_EQ(told[0], (v6::LookChoices{true, 1, false}));
  EXPECT_EQ(told[1], (v6::LookChoices{true, 2, false}));
  EXPECT_EQ(told[2], (v6::LookChoices{true, 2, true}));
  std::string problem;
  EXPECT_EQ(v6::ReadDisplaySettings(settings, &problem).look, told[2]);
  EXPECT_EQ(named, "J");
  // The form paints all blue; the band crosses the field's middle, nowhere else.
  ASSERT_EQ(shown.Width(), v6::kClientWidth);
  const v6::Colour form = v6::Rgb(0, 0, 0x80);
  EXPECT_NE(shown.Pixel(20, 300), form);
  EXPECT_NE(shown.Pixel(440, 300), form);
  for (const auto& [x, y] : {std::pair{20, 100}, {20, 500}, {470, 300}, {600, 300}}) {
    EXPECT_EQ(shown.Pixel(x, y), form) << x << "," << y;
  }
}

}  // namespace

// The window's own menu on F1 (or the pad's Back), over the paused game: the language, the
// volumes, how the picture is enlarged, fullscreen, the looks that make the field easier to
// read and the keys' places, each change kept in the settings file at once. While it is
// open the game's clock stands still and no key, click or pad button reaches the game.
// Pages and entries are added in BuildMenu.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "platform/sdl_host_impl.h"

namespace v6 {
namespace {

// The game's keys as the keys page names them, in the settings' order.
constexpr const char* kKeyLabels[kBindableKeys] = {"左",       "上",   "右",     "下",      "叫び",
                                                   "ショット", "ボム", "ポーズ", "スタート"};

}  // namespace

void SdlHost::Impl::SaveMenuChoice() {
  Remember();
  dirty = true;
}

void SdlHost::Impl::BuildMenu() {
  DisplaySettings& s = options.remembered;
  menu.pages.clear();
  MenuPage settings{"設定", {}};
  settings.entries.push_back(
      {"言語", [this] { return options.language == "en" ? std::string("English") : "日本語"; },
       [this](int) {
         options.language = options.language == "en" ? "ja" : "en";
         options.remembered.language = options.language;
         if (options.on_language) options.on_language(options.language);
         if (options.wording_for) menu.wording = options.wording_for(options.language);
         SaveMenuChoice();
       },
       nullptr});
  auto volume = [this](int DisplaySettings::*field) {
    return [this, field](int step) {
      int& v = options.remembered.*field;
      v = std::clamp((v + 10 * step) / 10 * 10, 0, 100);
      if (options.on_volumes) {
        options.on_volumes(options.remembered.music_volume, options.remembered.effects_volume);
      }
      SaveMenuChoice();
    };
  };
  settings.entries.push_back({"音楽の音量", [&s] { return std::to_string(s.music_volume); },
                              volume(&DisplaySettings::music_volume), nullptr});
  settings.entries.push_back({"効果音の音量", [&s] { return std::to_string(s.effects_volume); },
                              volume(&DisplaySettings::effects_volume), nullptr});
  settings.entries.push_back({"拡大", [&s] { return std::string(s.fit ? "ぴったり" : "整数倍"); },
                              [this](int) {
                                options.remembered.fit = !options.remembered.fit;
                                Present();
                                if (client) client->Invalidate();
                                SaveMenuChoice();
                              },
                              nullptr});
  settings.entries.push_back({"全画面",
                              [this] { return std::string(fullscreen ? "オン" : "オフ"); },
                              [this](int) {
                                ToggleFullscreen();
                                if (client) client->Invalidate();
                                dirty = true;
                              },
                              nullptr});
  settings.entries.push_back({"見やすさ", nullptr, nullptr, [this] { menu.Open(2); }});
  settings.entries.push_back({"キー設定", nullptr, nullptr, [this] { menu.Open(1); }});
  settings.entries.push_back({"閉じる", nullptr, nullptr, [this] { CloseMenu(); }});
  menu.pages.push_back(std::move(settings));

  MenuPage keys{"キー設定", {}};
  for (int i = 0; i < kBindableKeys; ++i) {
    keys.entries.push_back({kKeyLabels[i],
                            [this, i] { return KeyPlaceName(options.remembered.keys[i]); }, nullptr,
                            [this, i] {
                              binding = i;
                              menu.prompt = "割り当てるキーを押してください";
                            }});
  }
  keys.entries.push_back({"戻る", nullptr, nullptr, [this] { menu.Open(0); }});
  menu.pages.push_back(std::move(keys));

  // Looks that make the field easier to read; none changes a rule of play.
  MenuPage looks{"見やすさ", {}};
  auto on_off = [](bool on) { return std::string(on ? "オン" : "オフ"); };
  auto look_changed = [this] {
    if (options.on_look) options.on_look(options.remembered.look);
    if (client) client->Invalidate();
    SaveMenuChoice();
  };
  looks.entries.push_back({"弾のふち", [&s, on_off] { return on_off(s.look.outline); },
                           [this, look_changed](int) {
                             options.remembered.look.outline = !options.remembered.look.outline;
                             look_changed();
                           },
                           nullptr});
  looks.entries.push_back({"得点の表示",
                           [&s] {
                             if (s.look.popups == 1) return std::string("すべて");
                             if (s.look.popups == 0) return std::string("なし");
                             return std::to_string(s.look.popups) + "つに1つ";
                           },
                           [this, look_changed](int step) {
                             const int n = static_cast<int>(std::size(kPopupChoices));
                             int at = 0;
                             while (at < n && kPopupChoices[at] != options.remembered.look.popups)
                               ++at;
                             options.remembered.look.popups =
                                 kPopupChoices[(at % n + n + step) % n];
                             look_changed();
                           },
                           nullptr});
  looks.entries.push_back({"一時停止とゲームオーバーの帯",
                           [&s, on_off] { return on_off(s.look.banners); },
                           [this, look_changed](int) {
                             options.remembered.look.banners = !options.remembered.look.banners;
                             look_changed();
                           },
                           nullptr});
  looks.entries.push_back({"戻る", nullptr, nullptr, [this] { menu.Open(0); }});
  menu.pages.push_back(std::move(looks));
  if (options.add_to_menu) options.add_to_menu(menu);
}

// The keys the form holds down are let go as the menu opens: their releases would
// otherwise go to the menu, and the game would fly on with them held.
void SdlHost::Impl::OpenMenu() {
  if (menu.open() || !boxes.empty()) return;
  for (int vk : std::vector<int>(held)) KeyToClient(vk, false);
  BuildMenu();
  if (options.wording_for) menu.wording = options.wording_for(options.language);
  menu.Show();
  binding = -1;
  paused_since = NowMs();
  pausing = true;
  dirty = true;
}

void SdlHost::Impl::CloseMenu() {
  if (pausing) paused_total += NowMs() - paused_since;
  pausing = false;
  menu.Hide();
  binding = -1;
  if (client) client->Invalidate();
  dirty = true;
}

void SdlHost::Impl::KeyToClient(int vk, bool down) {
  if (!client) return;
  auto at = std::find(held.begin(), held.end(), vk);
  if (down) {
    if (at == held.end()) held.push_back(vk);
    client->OnKeyDown(vk);
  } else {
    if (at != held.end()) held.erase(at);
    client->OnKeyUp(vk);
  }
  dirty = true;
}

// F1 opens and closes the menu; while it is open every key is its own. True when the key
// was the menu's.
bool SdlHost::Impl::HandleMenuKey(const SDL_KeyboardEvent& key) {
  const SDL_Scancode code = key.keysym.scancode;
  if (!menu.open()) {
    if (key.type != SDL_KEYDOWN || code != SDL_SCANCODE_F1 || key.repeat) return false;
    if (!boxes.empty()) return true;  // a box answers first
    OpenMenu();
    return true;
  }
  if (key.type != SDL_KEYDOWN) return true;
  dirty = true;
  if (binding >= 0) {
    // "Press a key": Escape keeps the key where it was; the window's own keys are not
    // the game's to take; a place another key had goes to this one, and that one takes
    // this one's old place.
    if (code == SDL_SCANCODE_ESCAPE || code == SDL_SCANCODE_F1) {
      binding = -1;
      menu.prompt.clear();
      return true;
    }
    if (code == SDL_SCANCODE_F10 || code == SDL_SCANCODE_F11 || key.repeat) return true;
    auto& keys = options.remembered.keys;
    for (int i = 0; i < kBindableKeys; ++i) {
      if (i != binding && keys[i] == code) keys[i] = keys[binding];
    }
    keys[binding] = code;
    binding = -1;
    menu.prompt.clear();
    SaveMenuChoice();
    return true;
  }
  if (code == SDL_SCANCODE_F1 || code == SDL_SCANCODE_ESCAPE) {
    CloseMenu();
    return true;
  }
  const int game = GameKey(key.keysym);
  const SDL_Keycode sym = key.keysym.sym;
  if (sym == SDLK_UP || game == vk::Up) {
    menu.Take(MenuInput::Up);
  } else if (sym == SDLK_DOWN || game == vk::Down) {
    menu.Take(MenuInput::Down);
  } else if (sym == SDLK_LEFT || game == vk::Left) {
    menu.Take(MenuInput::Left);
  } else if (sym == SDLK_RIGHT || game == vk::Right) {
    menu.Take(MenuInput::Right);
  } else if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER || sym == SDLK_SPACE) {
    menu.Take(MenuInput::Activate);
  } else if (sym == SDLK_BACKSPACE) {
    menu.Take(MenuInput::Back);
  }
  if (!menu.open()) CloseMenu();
  return true;
}

void SdlHost::Impl::HandleMenuMouse(const SDL_MouseButtonEvent& m) {
  int x = 0, y = 0;
  if (m.button != SDL_BUTTON_LEFT || !ToClient(m.x, m.y, &x, &y)) return;
  menu.Click(x, y);
  if (!menu.open()) CloseMenu();
  dirty = true;
}

// The pad in the menu: the D-pad moves and changes, A chooses, B goes back, Start closes
// (and Back, which opens it, see sdl_pads.cpp).
void SdlHost::Impl::HandleMenuPadKey(const PadKey& k) {
  if (!k.down) return;
  switch (k.vk) {
    case vk::Up:
      menu.Take(MenuInput::Up);
      break;
    case vk::Down:
      menu.Take(MenuInput::Down);
      break;
    case vk::Left:
      menu.Take(MenuInput::Left);
      break;
    case vk::Right:
      menu.Take(MenuInput::Right);
      break;
    case vk::X:
      if (!k.repeat) menu.Take(MenuInput::Activate);
      break;
    case vk::C:
      // Going back leaves a key waiting for its place where it was.
      if (!k.repeat) binding = -1, menu.Take(MenuInput::Back);
      break;
    case vk::Enter:
    case vk::Space:
      if (!k.repeat) menu.Take(MenuInput::Close);
      break;
    default:
      break;
  }
  if (!menu.open()) CloseMenu();
  dirty = true;
}

}  // namespace v6

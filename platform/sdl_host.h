// The real window: one 620 x 650 client area (shown N times larger, or on the whole screen,
// always by a whole factor without smoothing), the one timer delivered on the UI thread,
// keys and gamepad buttons as virtual-key codes, the mouse, modal message boxes drawn inside
// the window, and SIGTERM/SIGINT as close requests.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/display_settings.h"
#include "platform/window.h"
#include "platform/window_menu.h"

namespace v6 {

struct SdlHostOptions {
  int scale = 1;            // the window is shown scale times larger; the game sees 620 x 650
  bool largest = false;     // instead: the window as large as the screen holds
  bool fullscreen = false;  // start on the whole screen
  // How the picture is enlarged (fractions or whole factors) is the settings' `fit`.
  // Where F10 (the window's size) and F11 or Alt+Enter (fullscreen) keep the player's
  // choice, "" for nowhere; `remembered` is what that file held: a key changes the one
  // value it is about and writes the file.
  std::string settings_path;
  DisplaySettings remembered;
  std::string caption;  // caption at creation
  // The window's class (X11's WM_CLASS, Wayland's app id), which the desktop entry names as
  // StartupWMClass so that docks and launchers know the window; "" leaves SDL's own.
  std::string window_class;
  // The window's icon: icon_size x icon_size pixels of red, green, blue and alpha bytes,
  // row by row; null for none.
  const uint8_t* icon_rgba = nullptr;
  int icon_size = 0;
  int timer_interval = 50;  // ms, the timer's interval at creation
  // What the window's menu (F1) changes beyond the window itself: the language its texts
  // and the game's are shown in ("ja", "en"), and the volumes. Null: the menu leaves it be.
  std::function<void(const std::string& language)> on_language;
  std::string language = "ja";  // the one shown now (--lang may differ from the file's)
  std::function<void(int music, int effects)> on_volumes;
  // How a language shows the menu's own texts (null: as held, in Japanese).
  std::function<const Wording*(const std::string& language)> wording_for;
  // Told of the looks the menu's page of them chose (the banners are the window's own; the
  // outline and the pop-ups are the game's to draw). Null: the menu leaves them be.
  std::function<void(const LookChoices& look)> on_look;
  // The line the window lays over the play field while remembered.look.banners is on,
  // asked at each paint; `key_name` names where a game key (by its code) lies now. Null or
  // an empty text: none.
  std::function<Banner(const std::function<std::string(int vk)>& key_name)> banner;
  // Adds the caller's own pages or entries to the menu each time it opens (after the
  // settings page, the keys page and the looks page, pages 0 to 2).
  std::function<void(WindowMenu& menu)> add_to_menu;
  // False while a replay plays: keys and the mouse go to the client even while a box is
  // open, and only AnswerModal closes a box.
  bool boxes_take_input = true;
};

class SdlHost final : public HostServices {
 public:
  // Made before the program starts a thread of its own: it sets the environment variables
  // SDL takes the window's class from (and, where none is named, the session bus it is not
  // to start), which no other thread may read meanwhile.
  explicit SdlHost(SdlHostOptions options);
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  // Opens the window (hidden work such as SDL initialisation included); false with a
  // reason when there is no display.
  bool Open(std::string* error);
  void SetClient(WindowClient* client);
  // Runs the message loop until the window is closed: then OnClose, OnDestroy, and the
  // exit code (0 after an orderly close).
  int Run();

  int64_t NowMs() override;
  void SetCaption(const std::string& utf8) override;
  void SetTimerInterval(int ms) override;
  void Repaint() override;
  ModalReply ShowModal(const ModalBox& box) override;
  // Closes the innermost open box with `reply`, as if the player had answered it.
  void AnswerModal(ModalReply reply);
  // A close request, as from the close box.
  void RequestClose();
  // Whether keys, clicks and pad buttons answer an open box (see SdlHostOptions): false
  // while a replay plays, whose boxes the replay answers.
  void SetBoxesTakeInput(bool take);

  // What the window shows now, read back at the game's size (for tests): false unless the
  // picture is drawn on the CPU at scale 1 (straight into the window's surface, or by SDL's
  // software renderer), whose window keeps the frame shown.
  bool ReadShownFrame(Bitmap* out);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace v6

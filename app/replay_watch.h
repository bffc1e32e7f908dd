// A replay watched in the session's own window, chosen from the window's menu: the viewer
// (app/replay_view.h) takes the window's ticks, keys and paints while the session stands
// still (nothing reaches it, and whoever holds its clock holds it too), and the session
// goes on where it was when the replay reaches its close or the player stops it (Escape,
// or the menu). A replay's box is answered by the replay, never by the player's keys.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/form.h"
#include "app/replay_view.h"
#include "audio/sound.h"

namespace v6 {

// The device's sound lent to a replay's form: its effects, music and volumes, but not the
// start-up and shut-down steps, which belong to the session's form that stays.
class LentSound final : public Sound {
 public:
  explicit LentSound(Sound& sound) : sound_(sound) {}
  void PlaySound(int slot, const std::string& name) override { sound_.PlaySound(slot, name); }
  void PlayMusic(const std::string& name) override { sound_.PlayMusic(name); }
  void SetVolumes(int music, int effects) override { sound_.SetVolumes(music, effects); }

 private:
  Sound& sound_;
};

class ReplayWatch final : public WindowClient {
 public:
  struct Links {
    WindowClient* session = nullptr;  // what the window drives otherwise (the recorder)
    HostServices* window = nullptr;   // the window itself
    FormOptions options;              // the replay's form's (its root); the language is asked
    Sound* sound = nullptr;           // the device's
    // The window's boxes answered by the player (false while a replay plays) and the box
    // the replay closes.
    std::function<void(bool)> boxes_take_input;
    std::function<void(ModalReply)> answer_box;
    // The session is set aside (true) and taken up again (false): its clock, caption,
    // timer and music.
    std::function<void(bool aside)> on_watch;
    // Told of each form a replay shows (the first, and one for each jump back).
    std::function<void(Form1&)> on_form;
    // The language to show a replay's texts in.
    std::function<content::Language()> language;
  };
  explicit ReplayWatch(Links links);
  ~ReplayWatch() override;

  // Plays the replay at `path` (checked whole already) from the window's next tick.
  void Watch(std::string path);
  // Ends the watching at the next tick (a box of the replay closes first).
  void Stop();
  bool watching() const { return viewer_ != nullptr || !pending_.empty(); }
  // How the last replay watched ended: "" when it played to its close, else what stopped
  // it (the player, the game going astray, a file that no longer reads).
  const std::string& last_outcome() const { return last_outcome_; }

  // WindowClient
  void OnTimer() override;
  void OnKeyDown(int vk) override;
  void OnKeyUp(int vk) override;
  void OnMouseDown(int x, int y, MouseButton button) override;
  void OnMouseUp(int x, int y, MouseButton button) override;
  void OnMouseMove(int x, int y) override;
  void OnClose() override;
  void OnDestroy() override;
  void Paint(Canvas& client) override { Shown().Paint(client); }
  void PaintChanges(Canvas& client, std::vector<Rect>& changed) override {
    Shown().PaintChanges(client, changed);
  }
  bool PaintChangesBut(Canvas& client, std::vector<Rect>& changed, DirectPicture* direct) override {
    return Shown().PaintChangesBut(client, changed, direct);
  }
  void Invalidate() override { Shown().Invalidate(); }
  int PadStartKey() override { return viewer_ ? vk::Space : links_.session->PadStartKey(); }

 private:
  WindowClient& Shown() { return viewer_ ? static_cast<WindowClient&>(*viewer_) : *links_.session; }
  void Begin();
  void End();
  // The session shown and driven again, as it was set aside.
  void TakeUpSession();

  Links links_;
  LentSound lent_;
  std::unique_ptr<ReplayViewer> viewer_;
  std::string pending_;  // the replay to start at the next tick
  std::string path_;     // the one that plays
  bool stopping_ = false;
  bool reached_close_ = false;  // the replay stopped at its recorded close
  std::string last_outcome_;
  // Keys and buttons that went down on the replay: their releases are not the session's.
  std::set<int> keys_down_;
  std::set<int> buttons_down_;
};

}  // namespace v6

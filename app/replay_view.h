// Watching a replay in the window: the replay player and its form, with the viewer's own
// keys. Space pauses, Up and Down change the speed (½×, 1×, 2×, 4×, 8×), Right jumps 10 s
// ahead and Left 10 s back; the speed and the replay's time show in the title bar, outside
// the play field. A jump ahead plays the ticks between unseen; a jump back plays the replay
// again from its start, unseen and as fast as the headless host goes, to the tick 10 s
// before. The game's own keys and the mouse reach nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/form.h"
#include "app/replay_play.h"
#include "audio/sound.h"

namespace v6 {

// The speeds a replay is watched at, in halves of 1×.
inline constexpr int kReplaySpeeds[] = {1, 2, 4, 8, 16};
// A speed written as the command line takes it ("0.5", "1/2", "½", "1", "2", "4", "8"):
// its halves, or 0 for anything else.
int ReplaySpeedNamed(const std::string& name);
// How far a jump goes, in the replay's own time.
inline constexpr int64_t kReplayJumpMs = 10000;

// The game's sound, silenced while a replay is played ahead unseen; opened again, the
// piece of music that should be playing starts again.
class GatedSound final : public Sound {
 public:
  explicit GatedSound(Sound& sound) : sound_(sound) {}
  void SetOpen(bool open);
  void OpenWaves() override { sound_.OpenWaves(); }
  void SetMidiDevice() override { sound_.SetMidiDevice(); }
  void PlaySound(int slot, const std::string& name) override {
    if (open_) sound_.PlaySound(slot, name);
  }
  void PlayMusic(const std::string& name) override;
  // The piece of music the game asked for last ("" for none yet).
  const std::string& music() const { return music_; }
  void FreeMidi() override { sound_.FreeMidi(); }
  void FreeWaves() override { sound_.FreeWaves(); }
  void SetVolumes(int music, int effects) override { sound_.SetVolumes(music, effects); }

 private:
  Sound& sound_;
  bool open_ = true;
  std::string music_;
};

class ReplayViewer final : public WindowClient {
 public:
  // `path`: a replay file checked whole; `window` may be null (a test without a window).
  ReplayViewer(std::string path, FormOptions options, HostServices* window, Sound& sound);
  ~ReplayViewer() override;
  // Opens the replay and runs the form's start-up; false with the reason.
  bool Start(std::string* error);
  void SetSpeed(int halves);

  // 10 s ahead or back (see above); nothing while a box of the replay is open.
  void JumpAhead();
  void JumpBack();

  // With a window: answers the box the window shows, and asks the window to close.
  std::function<void(ModalReply)> answer_box;
  std::function<void()> request_close;
  // Told of every form the viewer makes (the first, and one for each jump back).
  std::function<void(Form1&)> on_form;

  ReplayPlayer& player() { return *player_; }
  Form1& form() { return *form_; }

  // WindowClient
  void OnTimer() override {
    if (ready()) player_->OnTimer();
  }
  void OnKeyDown(int vk) override;
  void OnKeyUp(int) override {}
  void OnMouseDown(int, int, MouseButton) override {}
  void OnMouseUp(int, int, MouseButton) override {}
  void OnMouseMove(int, int) override {}
  void OnClose() override {
    if (ready()) player_->OnClose();
  }
  void OnDestroy() override {
    if (ready()) player_->OnDestroy();
  }
  void Paint(Canvas& client) override {
    if (ready()) player_->Paint(client);
  }
  void PaintChanges(Canvas& client, std::vector<Rect>& changed) override {
    if (ready()) player_->PaintChanges(client, changed);
  }
  bool PaintChangesBut(Canvas& client, std::vector<Rect>& changed, DirectPicture* direct) override {
    return ready() && player_->PaintChangesBut(client, changed, direct);
  }
  void Invalidate() override {
    if (ready()) player_->Invalidate();
  }

 private:
  // A player with its form to hand the window's calls to (not while one is being made).
  bool ready() const { return player_ && form_ && !building_; }
  // A fresh player and form over the replay from its start, shown or not.
  bool Build(HostServices* window, std::string* error);
  // Plays ahead unseen to the replay's time `ms`, then shows it again.
  void PlayAheadTo(int64_t ms);

  std::string path_;
  FormOptions options_;
  HostServices* window_;
  GatedSound sound_;
  int halves_ = 2;
  bool paused_ = false;
  bool building_ = false;
  std::unique_ptr<ReplayPlayer> player_;
  std::unique_ptr<Form1> form_;
};

}  // namespace v6

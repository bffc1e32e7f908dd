// Playing a replay: the player stands where the host stood when the session was
// recorded, giving the form the recorded events, clock readings, box replies and records
// in their order, and checks the state against every hash the recording kept. It plays
// in a window at the recorded pace, or headless as fast as it goes to verify a replay.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/form.h"
#include "app/replay_file.h"

namespace v6 {

struct ReplayOutcome {
  bool finished = false;     // every event was played, the close included
  bool diverged = false;     // the game did not do what the recording says
  bool interrupted = false;  // the window was closed before the replay's end
  int64_t ticks = 0;         // ticks played
  int64_t hashes = 0;        // hashes that held
  int64_t bad_tick = -1;     // the tick after which the game first went astray
  std::string message;       // what went astray, for the player
  // Every hash held, the replay ran to its end and there was at least one to check.
  bool verified() const { return finished && !diverged && hashes > 0; }
};

class ReplayPlayer final : public WindowClient, public HostServices, public RecordStore {
 public:
  // `window`: the host that shows the replay, or null to play it without one.
  ReplayPlayer(Replay replay, HostServices* window);
  // A replay read event by event as it plays (a file checked whole first): however long
  // it is, only the next event is held.
  ReplayPlayer(std::unique_ptr<ReplayStream> stream, HostServices* window);
  // The form to play, made with this player as its host and its record store, the replay's
  // seed and the rest of `options`; it is to live as long as the player plays.
  std::unique_ptr<Form1> MakeForm(Sound& sound, FormOptions options);
  const ReplayStart& start() const { return stream_ ? stream_->start() : replay_; }

  // With a window: answers the box the window shows, and asks the window to close.
  std::function<void(ModalReply)> answer_box;
  std::function<void()> request_close;

  // Without a window: start-up, then every event to the end.
  void PlayAll();
  // Without a window (or with it set aside, see SetWindow): start-up, and then whole ticks,
  // each with the input before it and the hashes after it, until the replay's clock has
  // reached `ms` (or `ticks` ticks have played), stopping before the close. False once the
  // replay has stopped.
  void Begin() { form_->FormCreate(); }
  bool PlayUntilClock(int64_t ms);
  bool PlayTicks(int64_t ticks);
  // The window the replay shows in, set aside (null) while it is played ahead unseen; set
  // again, it is given the timer's interval and the caption.
  void SetWindow(HostServices* window);
  // The speed in the window, in halves: 1 (½×), 2 (1×), 4, 8 or 16 (8×). From 1× up each
  // timer tick of the window plays that many recorded ticks (only the last is drawn); at
  // ½× the window's timer runs at twice the recorded interval.
  void SetSpeed(int halves);
  int speed() const { return halves_; }
  // The replay's own time: the clock as the recorded game read it, in ms.
  int64_t clock() const { return clock_; }
  const std::string& caption() const { return caption_; }
  // Timer ticks of the window that played the replay.
  int64_t window_ticks() const { return window_ticks_; }
  // A box of the replay is open in the window.
  bool box_open() const { return depth_ > 0; }
  // Stops the replay where it is, as a close before its end does, but leaves its form
  // open: a box of it still open is answered by the window's next ticks.
  void Stop() {
    if (stopped_) return;
    stopped_ = true;
    outcome_.interrupted = true;
  }
  const ReplayOutcome& outcome() const { return outcome_; }

  // WindowClient: each tick of the window plays the input recorded before the next tick,
  // that tick, and the hashes after it. Space pauses and resumes the replay; every other
  // key and the mouse do nothing.
  void OnTimer() override;
  void OnKeyDown(int vk) override;
  void OnKeyUp(int) override {}
  void OnMouseDown(int, int, MouseButton) override {}
  void OnMouseUp(int, int, MouseButton) override {}
  void OnMouseMove(int, int) override {}
  void OnClose() override;
  void OnDestroy() override;
  void Paint(Canvas& client) override { form_->Paint(client); }
  void PaintChanges(Canvas& client, std::vector<Rect>& changed) override {
    form_->PaintChanges(client, changed);
  }
  bool PaintChangesBut(Canvas& client, std::vector<Rect>& changed, DirectPicture* direct) override {
    return form_->PaintChangesBut(client, changed, direct);
  }
  void Invalidate() override { form_->Invalidate(); }

  // HostServices: the recorded clock and replies.
  int64_t NowMs() override;
  void SetCaption(const std::string& utf8) override;
  void SetTimerInterval(int ms) override;
  void Repaint() override;
  ModalReply ShowModal(const ModalBox& box) override;

  // RecordStore: the records the recording started from; nothing is written, and no
  // folder is made or filled for them.
  std::string Folder(const std::string& program_root) override { return program_root; }
  std::optional<std::string> Load(const std::string& folder, tmy& my, NameTable& names) override;
  std::optional<std::string> Save(const std::string& folder, const tmy& my) override;
  void KeepRun(const std::string&, const BestRun&, int32_t) override {}

 private:
  // Plays the next event; false when the replay has stopped or reached its end.
  bool Step();
  // One whole tick without a window; false before the close or once stopped.
  bool PlayTickUnseen();
  // One tick in the window (OnTimer at 1×); false when it stopped short of a tick.
  bool PlayTickShown();
  bool Diverge(const std::string& what);
  // The event to play next (null at the end), and past it.
  const ReplayEvent* Next();
  void Advance();
  void ShowCaption();

  Replay replay_;
  std::unique_ptr<ReplayStream> stream_;
  ReplayEvent next_;        // from the stream: the event Next gave
  bool have_next_ = false;  // next_ holds it
  HostServices* window_;
  Form1* form_ = nullptr;
  ReplayOutcome outcome_;
  size_t pos_ = 0;
  int64_t clock_ = 0;
  std::string caption_ = kStartCaption;
  int depth_ = 0;           // boxes open
  int answered_depth_ = 0;  // the box the window was last told to close
  bool stopped_ = false;
  bool paused_ = false;
  bool loaded_ = false;
  bool destroyed_ = false;
  int halves_ = 2;              // 1×
  int recorded_interval_ = 50;  // the timer's interval as the game last set it
  int64_t shown_second_ = -1;   // the replay's second the caption shows
  int64_t window_ticks_ = 0;
};

// Plays a replay without a window over the program folder `root` (its pictures; the
// records come from the replay) and says how it went.
ReplayOutcome VerifyReplay(const Replay& replay, const std::string& root);
ReplayOutcome VerifyReplay(std::unique_ptr<ReplayStream> stream, const std::string& root);

}  // namespace v6

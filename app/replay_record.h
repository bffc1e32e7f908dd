// Recording a session: the recorder stands between the host and the form, passes every
// event, clock reading, box and record access on, and writes each as a line of the replay
// as the session goes (to a fresh file in the records folder's replays/), so that a session
// of any length takes no more memory than a short one. When the window is destroyed the
// replay is finished and renamed into place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/form.h"
#include "app/replay_file.h"

namespace v6 {

class ReplayRecorder final : public WindowClient, public HostServices, public RecordStore {
 public:
  explicit ReplayRecorder(HostServices& host) : host_(host) {}
  // The form being recorded; it must be made with this recorder as its host and its
  // record store.
  void SetForm(Form1* form) { form_ = form; }
  ~ReplayRecorder() override;
  // The headless host's `set`, kept so that a replay of a test session plays the same.
  void NoteSet(const std::string& name, int64_t value);
  // Starts a practice run in the form (see Form1::StartPractice), kept in the replay.
  void StartPractice(int32_t stage, uint32_t cat);

  // WindowClient
  void OnTimer() override;
  void OnKeyDown(int vk) override;
  void OnKeyUp(int vk) override;
  void OnMouseDown(int x, int y, MouseButton button) override;
  void OnMouseUp(int x, int y, MouseButton button) override;
  void OnMouseMove(int x, int y) override;
  void OnClose() override;
  // Destroys the form, then keeps the replay (see KeepReplay).
  void OnDestroy() override;
  void Paint(Canvas& client) override { form_->Paint(client); }
  void PaintChanges(Canvas& client, std::vector<Rect>& changed) override {
    form_->PaintChanges(client, changed);
  }
  bool PaintChangesBut(Canvas& client, std::vector<Rect>& changed, DirectPicture* direct) override {
    return form_->PaintChangesBut(client, changed, direct);
  }
  void Invalidate() override { form_->Invalidate(); }
  int PadStartKey() override { return form_->PadStartKey(); }

  // HostServices
  int64_t NowMs() override;
  void SetCaption(const std::string& utf8) override;
  void SetTimerInterval(int ms) override { host_.SetTimerInterval(ms); }
  void Repaint() override { host_.Repaint(); }
  ModalReply ShowModal(const ModalBox& box) override;

  // RecordStore: the record files, with what they gave kept.
  std::optional<std::string> Load(const std::string& folder, tmy& my, NameTable& names) override;
  std::optional<std::string> Save(const std::string& folder, const tmy& my) override;

 private:
  void Add(ReplayOp op, int64_t a = 0, int32_t b = 0, int32_t c = 0, std::string text = {},
           bool flag = false);
  void AddHash();
  // Writes the lines kept in memory to the fresh file; false once recording has stopped.
  bool Flush();
  void Stop(const std::string& why);
  std::optional<std::string> Keep();

  HostServices& host_;
  Form1* form_ = nullptr;
  ReplayStart start_;
  std::string pending_;      // event lines not yet written
  std::string events_path_;  // the fresh file the lines go to ("" until the first write)
  int events_fd_ = -1;
  int64_t events_ = 0;  // events recorded
  int64_t bytes_ = 0;   // bytes of their lines
  std::string caption_ = kStartCaption;
  int64_t ticks_ = 0;
  int64_t last_clock_ = 0;
  int32_t best_score_ = 0;
  bool kept_ = false;
  std::string stopped_;  // why the recording stopped, "" while it goes on
};

// The hash kept of the state: FNV-1a 64 of the state dump with the caption the host shows.
uint64_t StateHash(const Form1& form, const std::string& caption);

// Keeps a finished session's replay in `folder` (made if need be): as last.v6r, and as
// best.v6r too when there is no best.v6r that reads or the session scored higher than
// it. Each file is written whole or not at all. The error's text on failure.
std::optional<std::string> KeepReplay(const std::string& folder, const Replay& replay);
// The same for a replay whose event lines are partly in a file (`events_fd`, -1 for none)
// and partly in memory (`tail`): `events` of them in all. `may_be_best` false (a practice
// session): kept as last.v6r only.
std::optional<std::string> KeepReplay(const std::string& folder, const ReplayStart& start,
                                      int events_fd, std::string_view tail, int64_t events,
                                      bool may_be_best = true);

}  // namespace v6

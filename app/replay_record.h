// Recording a session: the recorder stands between the host and the form, passes every
// event, clock reading, box and record access on, and keeps each in a replay that is
// written beside the records when the window is destroyed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "app/form.h"
#include "app/replay_file.h"

namespace v6 {

// The most events a recording holds (about 56 bytes each, some 10 MB an hour of play):
// a session longer than that is not kept.
inline constexpr size_t kMaxRecordedEvents = size_t{1} << 21;

class ReplayRecorder final : public WindowClient, public HostServices, public RecordStore {
 public:
  explicit ReplayRecorder(HostServices& host) : host_(host) {}
  // The form being recorded; it must be made with this recorder as its host and its
  // record store.
  void SetForm(Form1* form) { form_ = form; }
  // The headless host's `set`, kept so that a replay of a test session plays the same.
  void NoteSet(const std::string& name, int64_t value);
  // The replay so far, with the seed and the best score reached.
  Replay replay() const;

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

  HostServices& host_;
  Form1* form_ = nullptr;
  Replay replay_;
  std::string caption_ = kStartCaption;
  int64_t ticks_ = 0;
  int64_t last_clock_ = 0;
  int32_t best_score_ = 0;
  bool kept_ = false;
  bool too_long_ = false;
};

// The hash kept of the state: FNV-1a 64 of the state dump with the caption the host shows.
uint64_t StateHash(const Form1& form, const std::string& caption);

// Keeps a finished session's replay in `folder` (made if need be): as last.v6r, and as
// best.v6r too when there is no best.v6r that reads or the session scored higher than
// it. Each file is written whole or not at all. The error's text on failure.
std::optional<std::string> KeepReplay(const std::string& folder, const Replay& replay);

}  // namespace v6

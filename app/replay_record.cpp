// The replay recorder and the keeping of the last and the best replay in the records
// folder's replays/.
#include "app/replay_record.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/headless.h"
#include "app/state_names.h"
#include "platform/whole_file.h"
#include "platform/os.h"

namespace v6 {
namespace {

int ButtonCode(MouseButton b) {
  return b == MouseButton::Right ? 1 : b == MouseButton::Middle ? 2 : 0;
}

}  // namespace

uint64_t StateHash(const Form1& form, const std::string& caption) {
  return Fnv1a64(DumpState(form, caption));
}

std::optional<std::string> KeepReplay(const std::string& folder, const Replay& replay) {
  std::error_code ec;
  std::filesystem::create_directories(FsPath(folder), ec);
  if (ec) return "cannot make " + folder + ": " + ec.message();
  const std::string bytes = FormatReplay(replay);
  if (auto err = WriteFileWhole(folder + "/last.v6r", bytes)) return err;
  std::ifstream in(FsPath(folder + "/best.v6r"), std::ios::binary);
  bool keep_best = true;
  if (in) {
    std::stringstream ss;
    ss << in.rdbuf();
    const auto best = ParseReplay(ss.str());
    if (const Replay* b = std::get_if<Replay>(&best)) keep_best = replay.score > b->score;
  }
  if (keep_best) return WriteFileWhole(folder + "/best.v6r", bytes);
  return std::nullopt;
}

void ReplayRecorder::Add(ReplayOp op, int64_t a, int32_t b, int32_t c, std::string text,
                         bool flag) {
  if (too_long_) return;
  if (replay_.events.size() >= kMaxRecordedEvents) {
    // Past about eleven hours of play the recording stops, and nothing is kept of it.
    too_long_ = true;
    replay_.events.clear();
    replay_.events.shrink_to_fit();
    return;
  }
  ReplayEvent e;
  e.op = op, e.a = a, e.b = b, e.c = c, e.text = std::move(text), e.flag = flag;
  replay_.events.push_back(std::move(e));
}

void ReplayRecorder::AddHash() {
  Add(ReplayOp::Hash, static_cast<int64_t>(StateHash(*form_, caption_)));
}

void ReplayRecorder::NoteSet(const std::string& name, int64_t value) {
  Add(ReplayOp::Set, value, 0, 0, name);
}

Replay ReplayRecorder::replay() const {
  Replay r = replay_;
  r.seed = form_ ? form_->start_seed() : 0;
  r.score = best_score_;
  return r;
}

void ReplayRecorder::OnTimer() {
  Add(ReplayOp::Tick);
  ++ticks_;
  form_->OnTimer();
  best_score_ = std::max(best_score_, form_->world.my.score);
  if (ticks_ % kReplayHashEvery == 0) AddHash();
}

void ReplayRecorder::OnKeyDown(int vk) {
  Add(ReplayOp::KeyDown, vk);
  form_->OnKeyDown(vk);
}

void ReplayRecorder::OnKeyUp(int vk) {
  Add(ReplayOp::KeyUp, vk);
  form_->OnKeyUp(vk);
}

void ReplayRecorder::OnMouseDown(int x, int y, MouseButton button) {
  Add(ReplayOp::MouseDown, x, y, ButtonCode(button));
  form_->OnMouseDown(x, y, button);
}

void ReplayRecorder::OnMouseUp(int x, int y, MouseButton button) {
  Add(ReplayOp::MouseUp, x, y, ButtonCode(button));
  form_->OnMouseUp(x, y, button);
}

void ReplayRecorder::OnMouseMove(int x, int y) {
  Add(ReplayOp::MouseMove, x, y);
  form_->OnMouseMove(x, y);
}

void ReplayRecorder::OnClose() {
  // The state as the session ends, so that a short replay is checked too.
  AddHash();
  Add(ReplayOp::Close);
  form_->OnClose();
}

void ReplayRecorder::OnDestroy() {
  form_->OnDestroy();
  if (kept_) return;
  kept_ = true;
  if (too_long_) {
    std::cerr << "valkana6: the session was too long to keep as a replay\n";
    return;
  }
  // A replay that cannot be kept costs the player nothing of the game: said on the
  // terminal only.
  if (auto err = KeepReplay(form_->records_folder() + "/replays", replay())) {
    std::cerr << "valkana6: the replay was not kept: " << *err << '\n';
  }
}

int64_t ReplayRecorder::NowMs() {
  const int64_t now = host_.NowMs();
  Add(ReplayOp::Clock, now - last_clock_);
  last_clock_ = now;
  return now;
}

void ReplayRecorder::SetCaption(const std::string& utf8) {
  caption_ = utf8;
  host_.SetCaption(utf8);
}

ModalReply ReplayRecorder::ShowModal(const ModalBox& box) {
  Add(ReplayOp::BoxOpen, 0, 0, 0, box.text);
  const ModalReply reply = host_.ShowModal(box);
  Add(ReplayOp::BoxReply, static_cast<int64_t>(reply));
  return reply;
}

std::optional<std::string> ReplayRecorder::Load(const std::string& folder, tmy& my,
                                                NameTable& names) {
  std::optional<std::string> err = RecordStore::Load(folder, my, names);
  ReplayRecords& r = replay_.records;
  r.error = err;
  r.name = my.name;
  r.fields.clear();
  for (const StateName& s : MyNames()) r.fields.emplace_back(s.name, s.get(*form_));
  return err;
}

std::optional<std::string> ReplayRecorder::Save(const std::string& folder, const tmy& my) {
  std::optional<std::string> err = RecordStore::Save(folder, my);
  Add(ReplayOp::Save, 0, 0, 0, err.value_or(""), err.has_value());
  return err;
}

}  // namespace v6

// The replay recorder and the keeping of the last and the best replay in the records
// folder's replays/.
#include "app/replay_record.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "app/headless.h"
#include "app/state_names.h"
#include "platform/os.h"
#include "platform/whole_file.h"

namespace v6 {
namespace {

int ButtonCode(MouseButton b) {
  return b == MouseButton::Right ? 1 : b == MouseButton::Middle ? 2 : 0;
}

}  // namespace

// Recorder and player both hash through here. If the text DumpState writes changes, replays
// recorded before the change no longer match at their hashes.
uint64_t StateHash(const Form1& form, const std::string& caption) {
  return Fnv1a64(DumpState(form, caption));
}

std::optional<std::string> KeepReplay(const std::string& folder, const ReplayStart& start,
                                      int events_fd, std::string_view tail, int64_t events,
                                      bool may_be_best) {
  std::error_code ec;
  std::filesystem::create_directories(FsPath(folder), ec);
  if (ec) return "cannot make " + folder + ": " + ec.message();
  // What sessions that were killed left of their recordings goes, as their fresh files do.
  RemoveLeftovers(folder + "/recording.v6r");
  const std::string last = folder + "/last.v6r";
  {
    WholeFileWriter out(last);
    if (auto err = out.Open()) return err;
    if (auto err = out.Write(FormatReplayStart(start))) return err;
    if (events_fd >= 0) {
      if (auto err = out.CopyFrom(events_fd)) return err;
    }
    if (auto err = out.Write(tail)) return err;
    if (auto err = out.Write(FormatReplayEnd(events))) return err;
    if (auto err = out.Commit()) return err;
  }
  if (!may_be_best) return std::nullopt;
  // best.v6r gives way to a higher score, and to a file that does not read as a replay.
  const std::string best_path = folder + "/best.v6r";
  if (std::filesystem::exists(FsPath(best_path), ec)) {
    ReplayStart best;
    if (CheckReplayFile(best_path, &best).empty() && start.score <= best.score) {
      return std::nullopt;
    }
  }
  const int fd = OpenForReading(last);
  if (fd < 0) return "Cannot read file \"" + last + "\": " + std::strerror(errno);
  WholeFileWriter out(best_path);
  std::optional<std::string> err = out.Open();
  if (!err) err = out.CopyFrom(fd);
  ::close(fd);
  if (!err) err = out.Commit();
  return err;
}

std::optional<std::string> KeepReplay(const std::string& folder, const Replay& replay) {
  std::string lines;
  int64_t ticks = 0;
  for (const ReplayEvent& e : replay.events) {
    lines += FormatReplayEvent(ticks, e);
    if (e.op == ReplayOp::Tick) ++ticks;
  }
  return KeepReplay(folder, replay, -1, lines, static_cast<int64_t>(replay.events.size()));
}

ReplayRecorder::~ReplayRecorder() { Stop("the session did not close"); }

void ReplayRecorder::Stop(const std::string& why) {
  if (stopped_.empty()) stopped_ = why;
  pending_.clear();
  pending_.shrink_to_fit();
  if (events_fd_ >= 0) {
    ::close(events_fd_);
    RemoveFile(events_path_);
    events_fd_ = -1;
  }
}

bool ReplayRecorder::Flush() {
  if (!stopped_.empty()) return false;
  if (events_fd_ < 0) {
    const std::string folder = form_->records_folder() + "/replays";
    std::error_code ec;
    std::filesystem::create_directories(FsPath(folder), ec);
    // One process has one session, but a test may run several at once: each its own file.
    static int recordings = 0;
    const int n = recordings++;
    const std::string suffix = n ? std::string("-").append(std::to_string(n)) : std::string();
    const std::string base = folder + "/recording" + suffix + ".v6r";
    events_path_ = FreshFileName(base);
    events_fd_ = OpenFreshFile(base);
    if (events_fd_ < 0) {
      Stop("cannot create " + events_path_ + ": " + std::strerror(errno));
      return false;
    }
  }
  for (size_t done = 0; done < pending_.size();) {
    const ssize_t n = ::write(events_fd_, pending_.data() + done, pending_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Stop("cannot write " + events_path_ + ": " + std::strerror(n < 0 ? errno : EIO));
      return false;
    }
    done += static_cast<size_t>(n);
  }
  pending_.clear();
  return true;
}

void ReplayRecorder::Add(ReplayOp op, int64_t a, int32_t b, int32_t c, std::string text,
                         bool flag) {
  if (!stopped_.empty()) return;
  ReplayEvent e;
  e.op = op, e.a = a, e.b = b, e.c = c, e.text = std::move(text), e.flag = flag;
  // The line goes straight after the pending ones, and is taken back if it is one too many.
  const size_t before = pending_.size();
  AppendReplayEvent(pending_, ticks_, e);
  bytes_ += static_cast<int64_t>(pending_.size() - before);
  // A replay longer than the reader takes could not be played: past that (a day and a
  // night of play) the recording stops, and nothing is kept of it.
  if (bytes_ > static_cast<int64_t>(kMaxReplayBytes) - (int64_t{1} << 20)) {
    pending_.resize(before);
    Stop("the session was too long to keep as a replay (more than " +
         std::to_string(kMaxReplayBytes >> 20) + " MB)");
    return;
  }
  ++events_;
  // Written out a megabyte at a time: memory stays the same however long the session.
  if (pending_.size() >= (size_t{1} << 20)) Flush();
}

void ReplayRecorder::AddHash() {
  Add(ReplayOp::Hash, static_cast<int64_t>(StateHash(*form_, caption_)));
}

void ReplayRecorder::NoteSet(const std::string& name, int64_t value) {
  Add(ReplayOp::Set, value, 0, 0, name);
}

void ReplayRecorder::StartPractice(int32_t stage, uint32_t cat) {
  Add(ReplayOp::Practice, stage, static_cast<int32_t>(cat));
  form_->StartPractice(stage, cat);
}

void ReplayRecorder::OnTimer() {
  // Tick goes in before the form runs, since clock readings, boxes and saves made during the tick
  // must follow it in the list for the player to find them. The input handlers below keep the same
  // order.
  Add(ReplayOp::Tick);
  ++ticks_;
  form_->OnTimer();
  // Sampled after each tick, so a score that later drops from 800 to 0 still counts as 800.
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
  // A replay that cannot be kept costs the player nothing of the game: said on the
  // terminal only.
  if (stopped_.empty()) {
    start_.seed = form_->start_seed();
    start_.score = best_score_;
    if (auto err = Keep()) stopped_ = *err;
  }
  if (!stopped_.empty()) std::cerr << "valkana6: the replay was not kept: " << stopped_ << '\n';
  Stop("the session closed");
}

std::optional<std::string> ReplayRecorder::Keep() {
  // A practice run's score is no whole run's: it never becomes best.v6r.
  return KeepReplay(form_->records_folder() + "/replays", start_, events_fd_, pending_, events_,
                    !form_->practising());
}

int64_t ReplayRecorder::NowMs() {
  const int64_t now = host_.NowMs();
  // The first reading is kept in full because last_clock_ starts at 0; later ones are differences,
  // which the player's NowMs adds up again.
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
  // Events that arrive while the host runs the box land between BoxOpen and BoxReply, and nested
  // boxes pair up like brackets.
  const ModalReply reply = host_.ShowModal(box);
  Add(ReplayOp::BoxReply, static_cast<int64_t>(reply));
  return reply;
}

std::optional<std::string> ReplayRecorder::Load(const std::string& folder, tmy& my,
                                                NameTable& names) {
  std::optional<std::string> err = RecordStore::Load(folder, my, names);
  ReplayRecords& r = start_.records;
  r.error = err;
  r.name = my.name;
  r.fields.clear();
  for (const StateName& s : MyNames()) r.fields.emplace_back(s.name, s.get(*form_));
  return err;
}

std::optional<std::string> ReplayRecorder::Save(const std::string& folder, const tmy& my) {
  std::optional<std::string> err = RecordStore::Save(folder, my);
  // Added after the write because it carries the result; the flag tells an error with empty text
  // from success.
  Add(ReplayOp::Save, 0, 0, 0, err.value_or(""), err.has_value());
  return err;
}

}  // namespace v6

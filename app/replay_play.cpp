// The replay player: the recorded session played back event by event, in a window or
// headless, stopping at the first point where the game goes astray from the recording.
#include "app/replay_play.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#include "app/replay_record.h"
#include "app/state_names.h"

namespace v6 {
namespace {

// Once the replay has stopped, an Ok box gets Ok and every other kind gets No, so a question is
// not answered with Yes.
ModalReply DismissReply(const ModalBox& box) {
  return box.kind == ModalBox::Kind::Ok ? ModalReply::Ok : ModalReply::No;
}

// An event as the player names it in a message.
std::string Describe(const ReplayEvent* e) {
  if (!e) return "its end";
  switch (e->op) {
    case ReplayOp::Tick:
      return "a tick";
    case ReplayOp::Clock:
      return "a clock reading";
    case ReplayOp::KeyDown:
      return "a key-down";
    case ReplayOp::KeyUp:
      return "a key-up";
    case ReplayOp::MouseDown:
      return "a mouse press";
    case ReplayOp::MouseUp:
      return "a mouse release";
    case ReplayOp::MouseMove:
      return "a mouse move";
    case ReplayOp::Set:
      return "a state change";
    case ReplayOp::BoxOpen:
      return "a box opening (\"" + e->text + "\")";
    case ReplayOp::BoxReply:
      return "a box reply";
    case ReplayOp::Save:
      return "the records being written";
    case ReplayOp::Hash:
      return "a hash";
    case ReplayOp::Close:
      return "the close";
    case ReplayOp::Practice:
      return "the start of a practice run";
  }
  return "an event";
}

std::string Hex(uint64_t v) {
  char s[17];
  std::snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(v));
  return s;
}

// Reads the codes ButtonCode writes in the recorder; a code other than 1 or 2 counts as the left
// button.
MouseButton ButtonOf(int32_t code) {
  return code == 1 ? MouseButton::Right : code == 2 ? MouseButton::Middle : MouseButton::Left;
}

}  // namespace

ReplayPlayer::ReplayPlayer(Replay replay, HostServices* window)
    : replay_(std::move(replay)), window_(window) {}

ReplayPlayer::ReplayPlayer(std::unique_ptr<ReplayStream> stream, HostServices* window)
    : stream_(std::move(stream)), window_(window) {}

const ReplayEvent* ReplayPlayer::Next() {
  if (!stream_) return pos_ < replay_.events.size() ? &replay_.events[pos_] : nullptr;
  if (!have_next_) {
    have_next_ = stream_->Next(next_);
    // A file that was whole when it was checked and is not now (changed while it plays).
    if (!have_next_ && !stream_->error().empty()) Diverge(stream_->error());
  }
  return have_next_ ? &next_ : nullptr;
}

void ReplayPlayer::Advance() {
  if (stream_) {
    have_next_ = false;
  } else {
    ++pos_;
  }
}

// The first stop wins: later calls leave the outcome as it is. The result is false on both paths,
// so that Step can return it directly.
bool ReplayPlayer::Diverge(const std::string& what) {
  if (stopped_) return false;
  stopped_ = true;
  outcome_.diverged = true;
  outcome_.bad_tick = outcome_.ticks;
  outcome_.message = "after tick " + std::to_string(outcome_.ticks) + ": " + what;
  ShowCaption();
  return false;
}

bool ReplayPlayer::Step() {
  if (stopped_) return false;
  const ReplayEvent* next = Next();
  if (!next) return false;
  if (destroyed_) return Diverge("the replay goes on after the close");
  switch (next->op) {
    case ReplayOp::Clock:
    case ReplayOp::BoxOpen:
    case ReplayOp::BoxReply:
    case ReplayOp::Save:
      // The game asks for these itself; met here, it went on where the replay has them.
      return Diverge("the game went on where the replay has " + Describe(next));
    default:
      break;
  }
  // The event is played from a copy: playing it reads the events after it.
  const ReplayEvent event = *next;
  const ReplayEvent* e = &event;
  Advance();
  switch (e->op) {
    case ReplayOp::Tick:
      ++outcome_.ticks;
      form_->OnTimer();
      break;
    case ReplayOp::KeyDown:
      form_->OnKeyDown(static_cast<int>(e->a));
      break;
    case ReplayOp::KeyUp:
      form_->OnKeyUp(static_cast<int>(e->a));
      break;
    case ReplayOp::MouseDown:
      form_->OnMouseDown(static_cast<int>(e->a), e->b, ButtonOf(e->c));
      break;
    case ReplayOp::MouseUp:
      form_->OnMouseUp(static_cast<int>(e->a), e->b, ButtonOf(e->c));
      break;
    case ReplayOp::MouseMove:
      form_->OnMouseMove(static_cast<int>(e->a), e->b);
      break;
    case ReplayOp::Set: {
      const StateName* s = FindStateName(e->text);
      if (!s) return Diverge("the replay sets \"" + e->text + "\", which this game does not have");
      s->set(*form_, e->a);
      break;
    }
    case ReplayOp::Practice:
      form_->StartPractice(static_cast<int32_t>(e->a), static_cast<uint32_t>(e->b));
      break;
    case ReplayOp::Hash: {
      const uint64_t h = StateHash(*form_, caption_);
      if (h != static_cast<uint64_t>(e->a)) {
        return Diverge("the state differs from the recording (hash " + Hex(h) + ", recorded " +
                       Hex(static_cast<uint64_t>(e->a)) + ")");
      }
      ++outcome_.hashes;
      break;
    }
    case ReplayOp::Close:
      if (depth_ > 0) return Diverge("the replay closes the window while a box is open");
      form_->OnClose();
      if (!destroyed_) {
        destroyed_ = true;
        form_->OnDestroy();
      }
      break;
    default:
      break;
  }
  if (!stopped_ && !Next() && destroyed_) outcome_.finished = true;
  return !stopped_;
}

void ReplayPlayer::PlayAll() {
  form_->FormCreate();
  while (Step()) {
  }
  if (!stopped_ && !outcome_.finished) {
    Diverge("the replay ends before the session closed");
  } else if (outcome_.finished && outcome_.hashes == 0) {
    outcome_.message = "the replay holds no hash to check";
  }
}

bool ReplayPlayer::PlayTickUnseen() {
  for (;;) {
    const ReplayEvent* e = Next();
    if (!e || e->op == ReplayOp::Close || stopped_) return false;
    const bool tick = e->op == ReplayOp::Tick;
    if (!Step()) return false;
    if (tick) break;
  }
  while (!stopped_ && Next() && Next()->op == ReplayOp::Hash) Step();
  return !stopped_;
}

bool ReplayPlayer::PlayUntilClock(int64_t ms) {
  while (clock_ < ms) {
    if (!PlayTickUnseen()) return !stopped_;
  }
  return !stopped_;
}

bool ReplayPlayer::PlayTicks(int64_t ticks) {
  while (outcome_.ticks < ticks) {
    if (!PlayTickUnseen()) return !stopped_;
  }
  return !stopped_;
}

void ReplayPlayer::SetWindow(HostServices* window) {
  window_ = window;
  if (!window_) return;
  SetTimerInterval(recorded_interval_);
  ShowCaption();
}

void ReplayPlayer::SetSpeed(int halves) {
  halves_ = halves;
  SetTimerInterval(recorded_interval_);
  ShowCaption();
}

bool ReplayPlayer::PlayTickShown() {
  // The input recorded before the next tick, then the tick itself.
  for (;;) {
    const ReplayEvent* e = Next();
    if (!e) {
      Diverge("the replay ends before the session closed");
      return false;
    }
    if (e->op == ReplayOp::BoxReply) {
      // The open box closes now: the window is told, and ShowModal takes the reply.
      if (depth_ == 0) {
        Diverge("the replay answers a box that is not open");
      } else {
        answered_depth_ = depth_;
        if (answer_box) answer_box(static_cast<ModalReply>(e->a));
      }
      return false;
    }
    if (e->op == ReplayOp::Close && depth_ == 0) {
      // The recorded session closed here: so does the window.
      if (request_close) request_close();
      return false;
    }
    const bool tick = e->op == ReplayOp::Tick;
    if (!Step()) return false;
    if (tick) break;
  }
  // The hashes kept right after that tick.
  while (!stopped_ && Next() && Next()->op == ReplayOp::Hash) Step();
  return !stopped_;
}

void ReplayPlayer::OnTimer() {
  if (stopped_ && depth_ > 0 && answer_box) {
    // Stopped while boxes were open: they close one by one, so the window is free again.
    answer_box(ModalReply::No);
    return;
  }
  if (stopped_ || paused_ || destroyed_) return;
  ++window_ticks_;
  // Faster than 1×: the recorded ticks of this timer tick but the last are played unseen,
  // and the last one shows the picture they all led to. A box that opens stops the run.
  const int ticks = std::max(1, halves_ / 2);
  for (int i = 0; i < ticks; ++i) {
    const bool last = i + 1 == ticks;
    if (ticks > 1) form_->SetUnseen(!last);
    const bool went_on = PlayTickShown();
    if (ticks > 1) form_->SetUnseen(false);
    if (!went_on || depth_ > 0) break;
  }
  if (clock_ / 1000 != shown_second_) ShowCaption();
}

void ReplayPlayer::OnKeyDown(int vk) {
  if (vk != vk::Space) return;
  paused_ = !paused_;
  ShowCaption();
}

void ReplayPlayer::OnClose() {
  if (destroyed_) return;
  const ReplayEvent* e = Next();
  if (!stopped_ && e && e->op == ReplayOp::Close && depth_ == 0) {
    Step();
    return;
  }
  // Closed before the replay's end: the form closes without writing anything.
  if (!stopped_) {
    // Set before the form closes: from here NowMs, ShowModal and Save answer without looking at
    // the recording, so closing early does not count as going astray.
    stopped_ = true;
    outcome_.interrupted = true;
  }
  form_->OnClose();
}

void ReplayPlayer::OnDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  form_->OnDestroy();
}

int64_t ReplayPlayer::NowMs() {
  if (stopped_) return clock_;
  const ReplayEvent* e = Next();
  if (!e || e->op != ReplayOp::Clock) {
    Diverge("the game read the clock where the replay has " + Describe(e));
    return clock_;
  }
  clock_ += e->a;
  Advance();
  return clock_;
}

void ReplayPlayer::ShowCaption() {
  if (!window_) return;
  const char* state = outcome_.diverged ? "[replay stopped: it went astray] "
                      : paused_         ? "[replay paused] "
                                        : "[replay] ";
  // The speed and the replay's own time, minutes and seconds.
  shown_second_ = clock_ / 1000;
  char when[48];
  std::snprintf(when, sizeof when, "%s %lld:%02lld  ",
                halves_ == 1 ? "½×" : (std::to_string(halves_ / 2) + "×").c_str(),
                static_cast<long long>(shown_second_ / 60),
                static_cast<long long>(shown_second_ % 60));
  window_->SetCaption(state + std::string(when) + caption_);
}

void ReplayPlayer::SetCaption(const std::string& utf8) {
  caption_ = utf8;
  ShowCaption();
}

void ReplayPlayer::SetTimerInterval(int ms) {
  recorded_interval_ = ms;
  // At ½× the window waits twice as long between ticks.
  if (window_) window_->SetTimerInterval(halves_ == 1 ? ms * 2 : ms);
}

void ReplayPlayer::Repaint() {
  if (window_) window_->Repaint();
}

ModalReply ReplayPlayer::ShowModal(const ModalBox& box) {
  if (stopped_) return DismissReply(box);
  const ReplayEvent* e = Next();
  if (!e || e->op != ReplayOp::BoxOpen || e->text != box.text) {
    Diverge("a box opened (\"" + box.text + "\") where the replay has " + Describe(e));
    return DismissReply(box);
  }
  Advance();
  e = Next();
  if (e && e->op != ReplayOp::BoxReply) {
    const int mine = ++depth_;
    if (window_) {
      // The window's own loop runs the box; its ticks play the events recorded while the
      // box was open, and the recorded reply closes it.
      answered_depth_ = 0;
      window_->ShowModal(box);
      if (answered_depth_ != mine && !stopped_) {
        stopped_ = true;  // the window closed under the box
        outcome_.interrupted = true;
      }
    } else {
      while (Step() && Next() && Next()->op != ReplayOp::BoxReply) {
      }
    }
    --depth_;
  }
  if (stopped_) return DismissReply(box);
  e = Next();
  if (!e) {
    Diverge("the replay ends while a box is open");
    return DismissReply(box);
  }
  const auto reply = static_cast<ModalReply>(e->a);
  Advance();
  return reply;
}

std::optional<std::string> ReplayPlayer::Load(const std::string&, tmy& my, NameTable&) {
  if (loaded_) {
    Diverge("the game read its records a second time");
    return std::nullopt;
  }
  loaded_ = true;
  const ReplayRecords& records = start().records;
  for (const auto& [field, value] : records.fields) {
    const StateName* s = FindStateName("my." + field);
    if (!s) {
      Diverge("the replay's records hold \"" + field + "\", which this game does not have");
      return std::nullopt;
    }
    s->set(*form_, value);
  }
  my.name = records.name;
  return records.error;
}

std::unique_ptr<Form1> ReplayPlayer::MakeForm(Sound& sound, FormOptions options) {
  options.seed = start().seed;
  options.records = this;
  auto form = std::make_unique<Form1>(*this, sound, std::move(options));
  form_ = form.get();
  return form;
}

std::optional<std::string> ReplayPlayer::Save(const std::string&, const tmy&) {
  if (stopped_) return std::nullopt;
  const ReplayEvent* e = Next();
  if (!e || e->op != ReplayOp::Save) {
    Diverge("the game wrote its records where the replay has " + Describe(e));
    return std::nullopt;
  }
  std::optional<std::string> error;
  if (e->flag) error = e->text;
  Advance();
  return error;
}

namespace {

ReplayOutcome Verify(ReplayPlayer& player, const std::string& root) {
  SilentSound sound;
  FormOptions options;
  options.root = root;
  const std::unique_ptr<Form1> form = player.MakeForm(sound, options);
  // Nobody sees a replay being verified, and the hashes read no pixel: no frame draws, and
  // the field is never enlarged.
  form->world.enlarge_on_demand = true;
  form->SetUnseen(true);
  player.PlayAll();
  return player.outcome();
}

}  // namespace

ReplayOutcome VerifyReplay(const Replay& replay, const std::string& root) {
  ReplayPlayer player(replay, nullptr);
  return Verify(player, root);
}

ReplayOutcome VerifyReplay(std::unique_ptr<ReplayStream> stream, const std::string& root) {
  ReplayPlayer player(std::move(stream), nullptr);
  return Verify(player, root);
}

}  // namespace v6

// The replay viewer: the speeds, the jumps and the rebuilding of the form for a jump back.
#include "app/replay_view.h"

#include <algorithm>

namespace v6 {

int ReplaySpeedNamed(const std::string& name) {
  if (name == "0.5" || name == "1/2" || name == "½" || name == ".5") return 1;
  for (int halves : kReplaySpeeds) {
    if (halves >= 2 && name == std::to_string(halves / 2)) return halves;
  }
  return 0;
}

void GatedSound::SetOpen(bool open) {
  if (open && !open_ && !music_.empty()) sound_.PlayMusic(music_);
  open_ = open;
}

void GatedSound::PlayMusic(const std::string& name) {
  music_ = name;
  if (open_) sound_.PlayMusic(name);
}

ReplayViewer::ReplayViewer(std::string path, FormOptions options, HostServices* window,
                           Sound& sound)
    : path_(std::move(path)), options_(std::move(options)), window_(window), sound_(sound) {}

ReplayViewer::~ReplayViewer() = default;

bool ReplayViewer::Build(HostServices* window, std::string* error) {
  std::unique_ptr<ReplayStream> stream = ReplayStream::OpenFile(path_, error);
  if (!stream) return false;
  building_ = true;
  if (form_) {
    // The new form shows the texts in the language the old one was last told.
    options_.language = form_->language();
    // The form shown so far goes without a word: nothing is written for a replay.
    player_->OnDestroy();
    form_.reset();
  }
  player_ = std::make_unique<ReplayPlayer>(std::move(stream), window);
  player_->answer_box = [this](ModalReply reply) {
    if (answer_box) answer_box(reply);
  };
  player_->request_close = [this] {
    if (request_close) request_close();
  };
  form_ = player_->MakeForm(sound_, options_);
  // A window takes each frame's field as it was drawn and enlarges it on its way in.
  form_->world.keep_shown_field = window_ != nullptr;
  player_->SetSpeed(halves_);
  building_ = false;
  if (on_form) on_form(*form_);
  return true;
}

bool ReplayViewer::Start(std::string* error) {
  if (!Build(window_, error)) return false;
  player_->Begin();
  return true;
}

void ReplayViewer::SetSpeed(int halves) {
  halves_ = halves;
  if (player_) player_->SetSpeed(halves);
}

void ReplayViewer::PlayAheadTo(int64_t ms) {
  sound_.SetOpen(false);
  player_->SetWindow(nullptr);
  form_->SetUnseen(true);
  player_->PlayUntilClock(ms);
  form_->SetUnseen(false);
  player_->SetWindow(window_);
  sound_.SetOpen(true);
  form_->Invalidate();
  if (window_) window_->Repaint();
}

void ReplayViewer::JumpAhead() {
  if (player_->box_open()) return;
  PlayAheadTo(player_->clock() + kReplayJumpMs);
}

void ReplayViewer::JumpBack() {
  if (player_->box_open()) return;
  const int64_t target = std::max<int64_t>(0, player_->clock() - kReplayJumpMs);
  std::string error;
  sound_.SetOpen(false);
  if (!Build(nullptr, &error)) {
    // The file went away meanwhile: the replay as it was cannot be had again.
    sound_.SetOpen(true);
    return;
  }
  player_->Begin();
  PlayAheadTo(target);
  if (paused_) player_->OnKeyDown(vk::Space);
}

void ReplayViewer::OnKeyDown(int vk) {
  if (!ready()) return;
  if (vk == vk::Space) {
    paused_ = !paused_;
    player_->OnKeyDown(vk);
  } else if (vk == vk::Right) {
    JumpAhead();
  } else if (vk == vk::Left) {
    JumpBack();
  } else if (vk == vk::Up || vk == vk::Down) {
    const int* speeds = std::begin(kReplaySpeeds);
    const int n = static_cast<int>(std::size(kReplaySpeeds));
    int at = static_cast<int>(std::find(speeds, speeds + n, halves_) - speeds);
    at = std::clamp(at + (vk == vk::Up ? 1 : -1), 0, n - 1);
    SetSpeed(speeds[at]);
  }
}

}  // namespace v6

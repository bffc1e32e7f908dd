// Watching a replay inside the session: the viewer is made at a tick of the window's own
// loop (never inside the menu's handlers, whose boxes would wait for ticks that do not
// come), and thrown away at one, once no box of the replay is open.
#include "app/replay_watch.h"

#include <iostream>
#include <utility>

namespace v6 {

ReplayWatch::ReplayWatch(Links links) : links_(std::move(links)), lent_(*links_.sound) {}

ReplayWatch::~ReplayWatch() = default;

void ReplayWatch::Watch(std::string path) {
  if (watching()) return;
  pending_ = std::move(path);
}

void ReplayWatch::Stop() {
  if (!pending_.empty()) {
    pending_.clear();
    return;
  }
  if (!viewer_ || stopping_) return;
  stopping_ = true;
  // The replay stops where it is: a box of it open now is closed by its next ticks.
  viewer_->player().Stop();
}

void ReplayWatch::Begin() {
  path_ = std::exchange(pending_, std::string());
  FormOptions options = links_.options;
  if (links_.language) options.language = links_.language();
  last_outcome_.clear();
  if (links_.on_watch) links_.on_watch(true);
  if (links_.boxes_take_input) links_.boxes_take_input(false);
  viewer_ = std::make_unique<ReplayViewer>(path_, options, links_.window, lent_);
  viewer_->answer_box = [this](ModalReply reply) {
    if (links_.answer_box) links_.answer_box(reply);
  };
  // The recorded session closed here: the watching ends, not the window.
  viewer_->request_close = [this] { stopping_ = reached_close_ = true; };
  viewer_->on_form = [this](Form1& form) {
    if (links_.on_form) links_.on_form(form);
  };
  std::string error;
  if (!viewer_->Start(&error)) {
    // The file went away or changed since it was checked: the session goes on.
    last_outcome_ = error;
    std::cerr << "valkana6: " << error << '\n';
    viewer_.reset();
    TakeUpSession();
    return;
  }
  viewer_->Invalidate();
}

void ReplayWatch::TakeUpSession() {
  stopping_ = reached_close_ = false;
  if (links_.boxes_take_input) links_.boxes_take_input(true);
  if (links_.on_watch) links_.on_watch(false);
  links_.session->Invalidate();
}

void ReplayWatch::End() {
  // At the recorded close the replay plays it, as a window closing there would.
  if (reached_close_) viewer_->OnClose();
  reached_close_ = false;
  // Said as --replay says it, naming the file.
  const ReplayOutcome& out = viewer_->player().outcome();
  if (out.diverged) {
    last_outcome_ = "went astray " + out.message;
    std::cerr << "valkana6: the replay " << path_ << " " << last_outcome_ << '\n';
  } else if (!out.finished) {
    last_outcome_ = "stopped after " + std::to_string(out.ticks) + " ticks";
    std::cout << "the replay " << path_ << " was " << last_outcome_ << '\n';
  } else {
    std::cout << "the replay " << path_ << " played to its end: " << out.hashes
              << " hashes held over " << out.ticks << " ticks\n";
  }
  // Nothing is written for a replay: its form goes without a close.
  viewer_->OnDestroy();
  viewer_.reset();
  TakeUpSession();
}

void ReplayWatch::OnTimer() {
  if (!pending_.empty() && !viewer_) {
    Begin();
    return;
  }
  if (!viewer_) {
    links_.session->OnTimer();
    return;
  }
  // A replay's box is open further up this very call: it is closed first, by the replay's
  // own ticks, and the viewer goes once the window's loop is back at its top.
  if (stopping_ && !viewer_->player().box_open()) {
    End();
    return;
  }
  viewer_->OnTimer();
}

void ReplayWatch::OnKeyDown(int vk) {
  if (!viewer_) {
    links_.session->OnKeyDown(vk);
    return;
  }
  keys_down_.insert(vk);
  if (vk == vk::Escape) {
    Stop();
    return;
  }
  viewer_->OnKeyDown(vk);
}

void ReplayWatch::OnKeyUp(int vk) {
  // A key that went down on the replay is let go there, whoever is shown now.
  if (keys_down_.erase(vk) != 0 || viewer_) return;
  links_.session->OnKeyUp(vk);
}

void ReplayWatch::OnMouseDown(int x, int y, MouseButton button) {
  if (viewer_) {
    buttons_down_.insert(static_cast<int>(button));
    return;
  }
  links_.session->OnMouseDown(x, y, button);
}

void ReplayWatch::OnMouseUp(int x, int y, MouseButton button) {
  if (buttons_down_.erase(static_cast<int>(button)) != 0 || viewer_) return;
  links_.session->OnMouseUp(x, y, button);
}

void ReplayWatch::OnMouseMove(int x, int y) {
  if (!viewer_) links_.session->OnMouseMove(x, y);
}

// The window closes while a replay plays: the replay goes first, so that the session's
// own close (its records, its replay) is as it would have been.
void ReplayWatch::OnClose() {
  pending_.clear();
  if (viewer_) {
    viewer_->player().Stop();
    End();
  }
  links_.session->OnClose();
}

void ReplayWatch::OnDestroy() { links_.session->OnDestroy(); }

}  // namespace v6

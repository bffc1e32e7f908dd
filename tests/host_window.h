// The window host itself under a private X server, driven by a small scripted form in the
// test's own process: sessions opened at a scale, xdotool started from a tick, the test
// box whose buttons a click can find, and a virtual pad.
#pragma once

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/controls.h"
#include "platform/modal_box.h"
#include "platform/sdl_host.h"
#include "tests/child_process.h"
#include "tests/test_support.h"
#include "tests/x_client.h"
#include "tests/x_display.h"

namespace v6test {

// The window host itself, driven by a small scripted form in this process: keys and clicks
// come from xdotool, started from a tick, and each session ends with a signal to ourselves.
// Every session's window has a caption of its own, so that a search never meets the
// window of the session before, which the X server may not have destroyed yet.
inline std::string g_caption = "host test 0";
inline int g_sessions = 0;

// The caption of the next session's window.
inline const std::string& NextCaption() {
  g_caption = "host test " + std::to_string(++g_sessions);
  return g_caption;
}

class HostWindow : public PrivateDisplay {
 protected:
  void SetUp() override {
    PrivateDisplay::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  void StopChildren() override {
    // xdotool is let finish what it sends: stopped between a key's press and its release,
    // it would leave the key held in the X server for the next session.
    for (pid_t& pid : helpers_) {
      int status = 0;
      if (pid > 0 && WaitExit(pid, std::chrono::seconds(3), &status)) pid = -1;
    }
    for (pid_t& pid : helpers_) Stop(pid);
    helpers_.clear();
    if (HasFailure() && !work_.empty()) {
      std::cerr << "--- xdotool output ---\n" << v6test::ReadText(work_ + "/xdotool.log");
    }
  }

  // Starts xdotool without waiting for it: after `pause` seconds it focuses this process's
  // window and runs `commands`.
  void Xdotool(const std::string& pause, const std::vector<std::string>& commands) {
    // The caption is search's pattern: without one it would take the next word for it.
    std::vector<std::string> argv = {"xdotool",     "sleep",
                                     pause,         "search",
                                     "--sync",      "--onlyvisible",
                                     "--pid",       std::to_string(getpid()),
                                     "--name",      "^" + g_caption + "$",
                                     "windowfocus", "--sync"};
    argv.insert(argv.end(), commands.begin(), commands.end());
    // The search can meet a window that is being destroyed, and xdotool then stops on
    // BadWindow before it sends anything: try again until one run gets through (bounded).
    std::string line = "xdotool";
    for (size_t i = 1; i < argv.size(); ++i) line += " '" + argv[i] + "'";
    argv = {"sh", "-c", "for i in $(seq 20); do " + line + " && exit 0; sleep 0.2; done; exit 1"};
    const int log = open((work_ + "/xdotool.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    helpers_.push_back(Spawn(argv, {}, log, log));
    close(log);
  }

  // The picture the X server holds for this session's window at the game's size, asked of
  // the server itself: what the host sent it, not what the host keeps. False without Xlib
  // or before the window shows.
  bool ReadWindowFromX(v6::Bitmap* out) {
    if (x_window_.empty()) {
      const CommandResult r =
          RunCommand({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(getpid()),
                      "--name", "^" + g_caption + "$"},
                     {});
      if (!r.ok()) return false;
      x_window_ = r.out.substr(0, r.out.find('\n'));
    }
    XLink link(display_);
    return link.ok() &&
           link.ReadImage(std::stoul(x_window_), v6::kClientWidth, v6::kClientHeight, out);
  }
  std::string x_window_;  // this session's window, once found

  // A new X server for the next session, so that nothing an earlier session left in the
  // server (focus, a key still held) can reach it.
  void FreshDisplay() {
    StopChildren();
    Stop(xvfb_);
    StartDisplay();
    setenv("DISPLAY", display_.c_str(), 1);
  }

  std::vector<pid_t> helpers_;
};

// Records what the host delivers; `script` runs at each tick with the tick's number.
struct ScriptedForm final : v6::WindowClient {
  v6::SdlHost* host = nullptr;
  std::function<void(int)> script;
  std::function<void()> on_paint;  // at each paint, which goes on while no tick comes
  int ticks = 0;
  std::vector<int> key_downs;
  std::vector<int> key_ups;
  std::vector<std::string> events;  // mouse presses and the close steps, in order
  bool ran_out = false;             // the session was ended by the bound, not by the test

  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();

  void OnTimer() override {
    ++ticks;
    // A bound on every session: whatever goes wrong, it ends (generous, for slow machines).
    if (!ran_out && std::chrono::steady_clock::now() - started > std::chrono::seconds(30)) {
      ran_out = true;
      raise(SIGTERM);
    }
    if (script) script(ticks);
  }
  void OnKeyDown(int vk) override { key_downs.push_back(vk); }
  void OnKeyUp(int vk) override { key_ups.push_back(vk); }
  void OnMouseDown(int x, int y, v6::MouseButton b) override {
    events.push_back("down " + std::to_string(x) + " " + std::to_string(y) + " " +
                     std::to_string(static_cast<int>(b)));
  }
  void OnMouseUp(int, int, v6::MouseButton) override { events.push_back("up"); }
  void OnMouseMove(int, int) override {}
  void OnClose() override { events.push_back("close"); }
  void OnDestroy() override { events.push_back("destroy"); }
  void Paint(v6::Canvas& c) override {
    c.bitmap().Fill(v6::Rgb(0, 0, 0x80));
    if (on_paint) on_paint();
  }
};

struct Session {
  std::unique_ptr<v6::SdlHost> host;
  ScriptedForm form;
};

// Opens the window of `s` with `options`, its caption the next session's and its timer at
// 20 ms, and hands it the scripted form: false, the failure said, when it does not open.
inline bool OpenWith(Session& s, v6::SdlHostOptions options) {
  options.caption = NextCaption();
  options.timer_interval = 20;
  s.host = std::make_unique<v6::SdlHost>(options);
  std::string error;
  if (!s.host->Open(&error)) {
    ADD_FAILURE() << "the window did not open: " << error;
    return false;
  }
  s.form.host = s.host.get();
  s.host->SetClient(&s.form);
  return true;
}

inline std::unique_ptr<Session> OpenSession(int scale) {
  auto s = std::make_unique<Session>();
  v6::SdlHostOptions options;
  options.scale = scale;
  if (!OpenWith(*s, options)) return nullptr;
  return s;
}

inline v6::ModalBox TestBox(v6::ModalBox::Kind kind) {
  v6::ModalBox box;
  box.kind = kind;
  box.caption = "確認";
  box.text = "一行目\r二行目";
  return box;
}

// SDL's virtual pad with every button and axis of a game controller, which SDL reports
// like a real pad.
inline SDL_VirtualJoystickDesc VirtualPad() {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "test pad";
  return desc;
}

// xdotool commands that click the middle of one of the test box's buttons.
inline std::vector<std::string> ClickOn(v6::ModalBox::Kind kind, int button) {
  const v6::ModalBox box = TestBox(kind);
  long sx = 0, sy = 0, n = 0;
  for (int y = 0; y < v6::kClientHeight; ++y) {
    for (int x = 0; x < v6::kClientWidth; ++x) {
      if (v6::ModalButtonAt(box, x, y) == button) sx += x, sy += y, ++n;
    }
  }
  if (n == 0) return {"mousemove", "--window", "%1", "0", "0"};  // no such button: no answer
  return {"mousemove", "--window", "%1", std::to_string(sx / n), std::to_string(sy / n),
          "click",     "1"};
}

}  // namespace v6test

// The window host's message boxes: answered by their keys and buttons while the timer goes
// on, answered by a close request before the window closes, and the close itself, when a
// last message to the window meets a window that has gone.
#include <signal.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/modal_box.h"
#include "tests/host_window.h"
#include "tests/x_client.h"

namespace {

using v6test::ClickOn;
using v6test::HostWindow;
using v6test::OpenSession;
using v6test::TestBox;

TEST_F(HostWindow, BoxesAreAnsweredByTheirKeysAndButtonsWhileTheTimerGoesOn) {
  using Kind = v6::ModalBox::Kind;
  using Reply = v6::ModalReply;
  struct Case {
    Kind kind;
    std::vector<std::string> keys;
    Reply reply;
  };
  const Case cases[] = {
      {Kind::YesNo, {"y"}, Reply::Yes},
      {Kind::YesNo, {"n"}, Reply::No},
      {Kind::YesNo, {"Escape"}, Reply::No},
      {Kind::YesNo, {"Return"}, Reply::Yes},
      {Kind::YesNo, {"Right", "Return"}, Reply::No},
      {Kind::Ok, {"Escape"}, Reply::Ok},
      {Kind::Ok, {"KP_Enter"}, Reply::Ok},
      {Kind::YesNo, ClickOn(Kind::YesNo, 1), Reply::Yes},
      {Kind::YesNo, ClickOn(Kind::YesNo, 2), Reply::No},
      {Kind::Ok, ClickOn(Kind::Ok, 1), Reply::Ok},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const std::string& k : c.keys) trace += k + " ";
    SCOPED_TRACE(trace);
    FreshDisplay();
    auto s = OpenSession(1);
    ASSERT_TRUE(s);
    const v6::ModalBox box = TestBox(c.kind);
    std::optional<Reply> reply;
    int ticks_in_box = 0;
    s->form.script = [&](int tick) {
      if (tick != 3) return;
      std::vector<std::string> commands = c.keys;
      if (commands[0] != "mousemove") commands.insert(commands.begin(), {"key", "--delay", "100"});
      Xdotool("0.3", commands);
      reply = s->host->ShowModal(box);
      ticks_in_box = s->form.ticks - tick;
      raise(SIGTERM);
    };
    EXPECT_EQ(s->host->Run(), 0);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(*reply, c.reply);
    EXPECT_FALSE(s->form.ran_out) << "the box was not answered";
    EXPECT_GT(ticks_in_box, 0) << "the timer stopped while the box was open";
    EXPECT_TRUE(s->form.key_downs.empty()) << "a key meant for the box reached the form";
    EXPECT_EQ(s->form.events, (std::vector<std::string>{"close", "destroy"}));
    StopChildren();
  }
}

TEST_F(HostWindow, CloseRequestAnswersTheOpenBoxThenClosesTheWindow) {
  struct Case {
    bool before_run;  // the box opens while the form is being created
    int signal_number;
    v6::ModalBox::Kind kind;
    v6::ModalReply reply;
  };
  const Case cases[] = {
      {false, SIGTERM, v6::ModalBox::Kind::YesNo, v6::ModalReply::No},
      {true, SIGINT, v6::ModalBox::Kind::Ok, v6::ModalReply::Ok},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before_run ? "before Run" : "from a tick");
    auto s = OpenSession(1);
    ASSERT_TRUE(s);
    v6::ModalBox box;
    box.kind = c.kind;
    box.caption = "valkana6";
    box.text = "message";
    int opened_at = -1;
    std::optional<v6::ModalReply> reply;
    auto show = [&] {
      opened_at = s->form.ticks;
      reply = s->host->ShowModal(box);
      s->form.events.push_back("answered");
    };
    s->form.script = [&](int tick) {
      if (opened_at >= 0 && tick == opened_at + 3) raise(c.signal_number);
      if (!c.before_run && tick == 2) show();
    };
    if (c.before_run) show();
    EXPECT_EQ(s->host->Run(), 0);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(*reply, c.reply);
    EXPECT_EQ(s->form.events, (std::vector<std::string>{"answered", "close", "destroy"}));
  }
}

// Death tests fork: their suite goes first, before any other test has left threads behind.
using HostWindowDeathTest = HostWindow;

// SDL ends its wait for events with a message to the window over a second link to the X
// server. When the window has just closed, the server may answer that message with
// BadWindow, which SDL reads as it shuts down: that must not end the program, and any other
// error still must. Each case runs in a child process and asks the same of the server on a
// link of its own, for a window that is gone, and reads the answer after SDL has shut down.
TEST_F(HostWindowDeathTest, OnlyAMessageToAWindowThatHasGoneIsForgiven) {
  struct Case {
    const char* request;
    bool message;  // a message to the window; otherwise a request to show it
    int exit_code;
    const char* output;  // what the child's standard error must show
  };
  const Case cases[] = {
      {"a message", true, 0, ""},
      {"a request to show it", false, 1, "BadWindow.*X_MapWindow"},
  };
  if (!v6test::XlibBuiltIn()) GTEST_SKIP() << "no Xlib to ask the X server";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    EXPECT_EXIT(
        {
          // SDL's software renderer: the child starts no GL of its own.
          setenv("SDL_RENDER_DRIVER", "software", 1);
          auto s = OpenSession(1);
          v6test::XLink link(display_);
          if (!s || !link.ok()) std::_Exit(2);
          const unsigned long gone = link.GoneWindow();
          if (c.message) {
            link.SendMessage(gone);
          } else {
            link.Map(gone);
          }
          link.Flush();
          s.reset();     // SDL's video shuts down, as when the game ends,
          link.Close();  // and the server's answer is read here
          // Not exit(), which would clear the work folders that the parent still keeps (as
          // Xlib's default handler does when it ends the child over an error).
          std::_Exit(0);
        },
        ::testing::ExitedWithCode(c.exit_code), c.output);
  }
}

}  // namespace

// The headless host: runs the same form without a window, from a script of ticks, keys,
// mouse, replies for message boxes, state changes, dumps and screenshots, on a virtual
// clock, with sounds, music and boxes written to an event log.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "app/form.h"

namespace v6 {

struct HeadlessOptions {
  FormOptions form;
  std::string script;  // path, or "-" for standard input
  std::string log;     // path of the event log, "" for none
  // A practice run started right after start-up (Form1::StartPractice): stage, cat.
  int32_t practice_stage = -1;  // -1: none
  uint32_t practice_cat = 0;
};

// Runs the script to its end (or `close`); returns the exit code.
int RunHeadless(const HeadlessOptions& options);

// One headless run driven command by command: what RunHeadless does with a script, open
// to tests that want to look at the form between commands.
class HeadlessSession {
 public:
  // `log` receives the event log (may be null).
  HeadlessSession(FormOptions options, std::ostream* log);
  ~HeadlessSession();
  // A practice run to start right after start-up (`stage` -1: none).
  void PracticeAtStart(int32_t stage, uint32_t cat);
  // Runs the form's start-up; replies queued before it answer its boxes.
  void Start();
  // One script line; false with `error` set for a line that cannot be understood.
  bool Run(const std::string& line, std::string* error = nullptr);
  // Nothing will look at the picture any more (no screenshot follows, and nothing paints
  // the form): from now on no tick draws.
  void SeeNothingMore();
  // What a `shot` line would write: the client area, with the looks the script chose.
  Bitmap Shot();
  bool closed() const;
  Form1& form();
  const std::string& caption() const;
  int64_t ticks() const;
  int64_t now_ms() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The state as JSON (the caption, the generator, the globals, `my`, the live entities,
// items, effects, streaks and the controls).
std::string DumpState(const Form1& form, const std::string& caption);

}  // namespace v6

// The headless host: runs the same form without a window, from a script of ticks, keys,
// mouse, replies for message boxes, state changes, dumps and screenshots, on a virtual
// clock, with sounds, music and boxes written to an event log.
#pragma once

#include <iosfwd>
#include <string>

#include "app/form.h"

namespace v6 {

struct HeadlessOptions {
  FormOptions form;
  std::string script;  // path, or "-" for standard input
  std::string log;     // path of the event log, "" for none
};

// Runs the script to its end (or `close`); returns the exit code.
int RunHeadless(const HeadlessOptions& options);

// The state as JSON (the caption, the generator, the globals, `my`, the live entities,
// items, effects, streaks and the controls).
std::string DumpState(const Form1& form, const std::string& caption);

}  // namespace v6

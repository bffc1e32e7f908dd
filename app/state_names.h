// The integers of the state by the names the dump and the headless `set` command use:
// `globals.NAME` and `my.FIELD`.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace v6 {

class Form1;

struct StateName {
  const char* name;
  int64_t (*get)(const Form1&);
  void (*set)(Form1&, int64_t);
};

std::span<const StateName> GlobalNames();
std::span<const StateName> MyNames();
// `globals.NAME` or `my.FIELD`; null for a name that is neither.
const StateName* FindStateName(const std::string& name);

// The longest timer interval a `set` may give (ms): the retune takes the interval down by
// one a second from wherever it is, so a larger one would all but stop the game's clock.
inline constexpr int64_t kLongestSetInterval = 1000;
// Why `set NAME VALUE` is refused, or "" when it may be done. Every value of a 32-bit
// integer may be set (one outside 32 bits wraps into them, as the game's integers do), but
// the timer's interval only from 0 (its start) to kLongestSetInterval.
std::string RefusedSet(const std::string& name, int64_t value);

}  // namespace v6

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

}  // namespace v6

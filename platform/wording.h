// How a text the game holds is worded on the screen: the game keeps its texts in one
// language (that is what its state, dumps and replays hold) and a wording may show each
// in another. Without one, a text shows as it is held.
#pragma once

#include <string>
#include <string_view>

namespace v6 {

class Wording {
 public:
  virtual ~Wording() = default;
  // The text as shown; lines are separated by carriage returns (or line feeds).
  virtual std::string Say(std::string_view held) const = 0;
};

// The text as `wording` shows it, or as it is held when there is none.
inline std::string Shown(const Wording* wording, std::string_view held) {
  return wording ? wording->Say(held) : std::string(held);
}

}  // namespace v6

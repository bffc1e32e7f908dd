// What the web page asks of the game besides playing it: whether a dropped file is a replay
// this game plays (and if not, why), before the page plays it.
#include <emscripten.h>

#include <fstream>
#include <sstream>
#include <string>
#include <variant>

#include "app/replay_file.h"

// "" when the file at `path` is a replay this game plays, else the reason it is refused.
// The text stays valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* v6_check_replay(const char* path) {
  static std::string reason;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    reason = "cannot open the file";
    return reason.c_str();
  }
  std::stringstream bytes;
  bytes << in.rdbuf();
  auto parsed = v6::ParseReplay(bytes.str());
  const std::string* message = std::get_if<std::string>(&parsed);
  reason = message ? *message : "";
  return reason.c_str();
}

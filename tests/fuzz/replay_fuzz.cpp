// Fuzzes the reading of a replay file, which a player may have been sent by anyone: a file
// the reader takes must write back to bytes that read as the same replay, and a refused one
// must say why.
#include <cstdlib>
#include <string_view>
#include <variant>

#include "app/replay_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto parsed = v6::ParseReplay(bytes);
  if (const auto* why = std::get_if<std::string>(&parsed)) {
    if (why->empty()) std::abort();  // a refusal says what is wrong
    return 0;
  }
  const std::string written = v6::FormatReplay(std::get<v6::Replay>(parsed));
  const auto again = v6::ParseReplay(written);
  if (!std::holds_alternative<v6::Replay>(again)) std::abort();
  if (v6::FormatReplay(std::get<v6::Replay>(again)) != written) std::abort();
  return 0;
}

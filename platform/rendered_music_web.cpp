// The page's rendered music: a piece asked for is fetched and decoded by the page's script
// (the browser decodes Ogg Opus), resampled to the player's rate and handed back as 16-bit
// samples through v6_deliver_piece.
#include <emscripten.h>

#include <cstdint>
#include <string>

#include "platform/rendered_music.h"

// The page's script answers with v6_deliver_piece(serial, samples, frames, loop_start).
EM_JS(void, v6_request_piece_js, (const char* name, double serial), {
  if (Module.v6RequestPiece) Module.v6RequestPiece(UTF8ToString(name), serial);
});

namespace v6 {

std::string RenderedPiecesList() { return "/music/pieces.txt"; }

void RequestRenderedPiece(const std::string& name, uint64_t serial) {
  v6_request_piece_js(name.c_str(), static_cast<double>(serial));
}

}  // namespace v6

extern "C" EMSCRIPTEN_KEEPALIVE void v6_deliver_piece(double serial, int16_t* samples,
                                                      double frames, double loop_start) {
  v6::DeliverRenderedPiece(static_cast<uint64_t>(serial), samples, static_cast<int64_t>(frames),
                           static_cast<int64_t>(loop_start));
}

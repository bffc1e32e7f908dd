// The rendered music on Windows: each piece, rendered ahead at build time by the game's own
// player (scripts/render_music.sh), lies in music/ beside the program as NAME.opus, whose
// LOOPSTART and LOOPLENGTH comments say where its repeat begins and how long it is, with the
// list of the pieces (pieces.txt). A piece asked for is decoded by opusfile (48,000 frames a
// second), brought to the rendering's 44,100 by SDL's resampler and handed to the player.
// The decode takes a few tenths of a second on the game's thread, once per piece started.
#include <SDL.h>
#include <opusfile.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/os.h"
#include "platform/outside_file.h"
#include "platform/rendered_music.h"

namespace v6 {
namespace {

// A rendered piece is a few megabytes; anything far larger is not one.
constexpr uint64_t kMaxRenderedBytes = uint64_t{32} << 20;
// The longest piece decoded, as the FluidSynth player's longest render and its tail.
constexpr int kLongestSeconds = 200;
constexpr int kOpusRate = 48000;
constexpr float kSampleScale = 32767.0f;
// The rate the pieces were rendered at, the player's.
constexpr int kRenderedRate = 44100;

// A whole number from the piece's comment NAME=VALUE; -1 when it has none.
int64_t TagNumber(const OpusTags* tags, const char* name) {
  const char* value = opus_tags_query(tags, name, 0);
  if (!value || !*value) return -1;
  char* end = nullptr;
  const long long n = std::strtoll(value, &end, 10);
  return *end == '\0' && n >= 0 ? n : -1;
}

// A piece decoded: `frames` 16-bit stereo frames, the repeat going on from `loop_start`.
struct Decoded {
  std::vector<int16_t> samples;
  int64_t frames = 0, loop_start = 0;
};

// The whole piece at `rate`; false for a file that is damaged, empty, or not one the
// resampler takes.
bool Decode(const std::vector<uint8_t>& bytes, int rate, Decoded& out) {
  int error = 0;
  OggOpusFile* of = op_open_memory(bytes.data(), bytes.size(), &error);
  if (!of) return false;
  struct Closer {
    OggOpusFile* of;
    SDL_AudioStream* stream = nullptr;
    ~Closer() {
      op_free(of);
      if (stream) SDL_FreeAudioStream(stream);
    }
  } closer{of};
  const OpusTags* tags = op_tags(of, -1);
  const int64_t loop_start = tags ? TagNumber(tags, "LOOPSTART") : -1;
  const int64_t loop_length = tags ? TagNumber(tags, "LOOPLENGTH") : -1;
  closer.stream = SDL_NewAudioStream(AUDIO_F32SYS, 2, kOpusRate, AUDIO_F32SYS, 2, rate);
  if (!closer.stream) return false;
  const int64_t most = int64_t(kLongestSeconds) * rate;
  std::vector<float> pcm(2 * 5760);
  std::vector<float> converted;
  std::vector<int16_t> samples;
  auto take = [&] {
    const int ready = SDL_AudioStreamAvailable(closer.stream);
    if (ready <= 0) return;
    converted.resize(size_t(ready) / sizeof(float));
    const int got = SDL_AudioStreamGet(closer.stream, converted.data(), ready);
    for (int i = 0; i < got / int(sizeof(float)) && int64_t(samples.size() / 2) < most; ++i) {
      samples.push_back(
          static_cast<int16_t>(std::clamp(converted[size_t(i)], -1.0f, 1.0f) * kSampleScale));
    }
  };
  for (;;) {
    const int n = op_read_float_stereo(of, pcm.data(), int(pcm.size()));
    if (n == OP_HOLE) continue;
    if (n < 0) return false;
    if (n == 0) break;
    if (SDL_AudioStreamPut(closer.stream, pcm.data(), n * 2 * int(sizeof(float))) != 0) {
      return false;
    }
    take();
    if (int64_t(samples.size() / 2) >= most) break;
  }
  SDL_AudioStreamFlush(closer.stream);
  take();
  out.frames = int64_t(samples.size() / 2);
  if (out.frames == 0) return false;
  // The comments count frames at the rendering's rate; a piece without them repeats whole.
  if (loop_start >= 0 && loop_length > 0 && loop_start + loop_length <= out.frames) {
    out.frames = loop_start + loop_length;
    out.loop_start = loop_start;
  }
  samples.resize(2 * size_t(out.frames));
  out.samples = std::move(samples);
  return true;
}

std::string MusicFolder() { return Utf8Path(FsPath(ExecutablePath("")).parent_path() / "music"); }

}  // namespace

std::string RenderedPiecesList() { return MusicFolder() + "/pieces.txt"; }

void RequestRenderedPiece(const std::string& name, uint64_t serial) {
  std::vector<uint8_t> bytes;
  Decoded piece;
  if (!ReadOutsideFile(MusicFolder() + "/" + name + ".opus", kMaxRenderedBytes, bytes, nullptr) ||
      !Decode(bytes, kRenderedRate, piece)) {
    return;  // no such piece: the music stays silent
  }
  const size_t size = piece.samples.size() * sizeof(int16_t);
  auto* samples = static_cast<int16_t*>(std::malloc(size));
  if (!samples) return;
  std::memcpy(samples, piece.samples.data(), size);
  DeliverRenderedPiece(serial, samples, piece.frames, piece.loop_start);
}

}  // namespace v6

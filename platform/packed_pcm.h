// Stereo 16-bit frames packed without loss, a block at a time: each channel of a block (left
// and right, or their mean and difference, whichever packs smaller) is predicted from its
// last few samples and what the prediction misses is written in a Rice code. A piece of
// music rendered ahead is kept this way, in a little over half its plain size, and the audio
// thread unpacks one block as it reaches it, at a small cost and without allocating.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace v6 {

// The most frames a block holds.
constexpr int kPackedBlockFrames = 4096;

// Packs `frames` (1..kPackedBlockFrames) interleaved stereo frames into `out` (replacing
// what it held).
void PackBlock(const int16_t* in, int frames, std::vector<uint8_t>* out);

// Unpacks a block packed from `frames` frames into `out` (2 * frames samples). False when the
// bytes are damaged or fall short: it never reads past `size` nor writes past the frames,
// and what it wrote is then to be ignored.
bool UnpackBlock(const uint8_t* data, size_t size, int frames, int16_t* out);

}  // namespace v6

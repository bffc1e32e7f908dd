// Reading a file that comes from outside the program (pictures, sounds, music, records):
// only a regular file, and only up to a size that fits its kind, so that a pipe, a device
// or a huge file can neither stall the game nor fill its memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace v6 {

// The largest file of each kind the game reads. The game's own files are far smaller.
constexpr uint64_t kMaxPictureFileBytes = uint64_t{64} << 20;
constexpr uint64_t kMaxSoundFileBytes = uint64_t{32} << 20;

// Reads the whole file into `out` when it is a regular file of at most `max_bytes`. A pipe
// or a device is refused without waiting for it; a larger file is refused without reading
// it. False with a reason that names the file otherwise (`out` left empty).
bool ReadOutsideFile(const std::string& path, uint64_t max_bytes, std::vector<uint8_t>& out,
                     std::string* error);

}  // namespace v6

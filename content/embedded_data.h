// The blobs the content generator compiles into the program: layout pictures by their
// names and the prose files as "text/<file>".
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace v6::content::data {

struct Blob {
  const char* name;
  const uint8_t* bytes;
  size_t size;
};

extern const Blob kBlobs[];
extern const size_t kBlobCount;

inline std::span<const uint8_t> Find(std::string_view name) {
  for (size_t i = 0; i < kBlobCount; ++i) {
    if (name == kBlobs[i].name) return {kBlobs[i].bytes, kBlobs[i].size};
  }
  return {};
}

}  // namespace v6::content::data

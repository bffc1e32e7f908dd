// The content generator: makes every picture, sound and piece of music the game reads and
// the source file that carries the layout pictures and the prose into the program.
#pragma once

#include <string>

namespace v6::gen {

struct GeneratorPaths {
  std::string content;  // the content folder: art/, music/, text/
  std::string out;      // where cg/ and dat/ go (beside the executable)
  std::string embed;    // the generated C++ source
};

// The names of the pieces of music, as the game asks for them.
extern const char* const kPieces[12];

// Writes everything; false with a message on the first problem. Deterministic: the same
// content gives the same bytes. my.dat and name.dat are written only when missing.
bool Generate(const GeneratorPaths& paths, std::string& error);

}  // namespace v6::gen

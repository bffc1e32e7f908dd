// Writes the list of turns where this machine's std::cos or std::sin is not the correctly
// rounded value (sim/exact_trig.h), for every whole degree from -reach to reach and both of
// the game's values of pi, as a C++ source file the ports' builds compile in. Run on the
// Linux machine that builds them, so that a port gives the bits Linux gives.
// usage: v6_turn_fixes OUT.cpp [REACH]
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "sim/exact_trig.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: v6_turn_fixes OUT.cpp [REACH]\n");
    return 2;
  }
  const long reach = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 1L << 20;
  std::FILE* out = std::fopen(argv[1], "w");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out,
               "// Made by tools/turn_fixes.cpp from the build machine's C library; not to be "
               "edited.\n#include \"sim/exact_trig.h\"\n\nnamespace v6 {\nnamespace {\n"
               "const TurnFix kFixes[] = {\n");
  long count = 0;
  for (const int short_pi : {0, 1}) {
    const double pi = short_pi ? 3.14 : 3.1415;
    for (long d = -reach; d <= reach; ++d) {
      const double a = static_cast<int32_t>(d) * pi / 180.0;
      const double c = std::cos(a), s = std::sin(a);
      if (c == v6::ExactCos(a) && s == v6::ExactSin(a)) continue;
      std::fprintf(out, "    {%ld, %d, %a, %a},\n", d, short_pi, c, s);
      ++count;
    }
  }
  if (count == 0) std::fprintf(out, "    {0, 2, 0, 0},  // none: a placeholder past the end\n");
  std::fprintf(
      out,
      "};\n}  // namespace\n\nTurnFixes LinuxTurnFixes() { return {kFixes, %ld, %ld}; }\n\n"
      "}  // namespace v6\n",
      count, reach);
  return std::fclose(out) == 0 ? 0 : 1;
}

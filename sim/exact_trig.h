// The game's cosine and sine with the same bits on every system. C libraries differ in the
// last bit of std::cos and std::sin for a few angles (Windows' against Linux's for 16 of the
// 4,322 turns within three turns either way), and the truncation of a path point can turn
// that bit into a pixel. The Linux build keeps its library's own; a port (Windows) takes the
// correctly rounded value, worked out here in double-double arithmetic with plain additions
// and multiplications that every IEEE machine does alike, and where Linux's library rounds
// the other way (about one turn in 370), the value it gives instead, from a list that the
// build machine's library writes (tools/turn_fixes.cpp).
#pragma once

#include <cstdint>

namespace v6 {

// The correctly rounded cosine and sine, for radians of magnitude below about 5 * 10^7
// (beyond, the library's own).
double ExactCos(double radians);
double ExactSin(double radians);

// Where Linux's library gives another value than the correctly rounded one for the turn of
// `degrees` degrees with the game's pi (3.1415 or 3.14), over the reach of the list.
struct TurnFix {
  int32_t degrees;
  uint8_t short_pi;  // 1 for 3.14
  double cos, sin;
};
// The list, sorted by (short_pi, degrees); generated for the ports' builds.
struct TurnFixes {
  const TurnFix* fixes;
  int count;
  int32_t reach;  // degrees from -reach to reach were compared
};
TurnFixes LinuxTurnFixes();

// cos and sin of `degrees` * pi / 180 as Linux's library gives them, the same on every
// system within the list's reach.
void PortableTurn(int32_t degrees, double pi, double& cos, double& sin);

}  // namespace v6

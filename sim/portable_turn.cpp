// The turns of a port: the correctly rounded value, or where Linux's library rounds the
// other way, the value it gives, from the list the build machine wrote.
#include <algorithm>

#include "sim/exact_trig.h"

namespace v6 {

void PortableTurn(int32_t degrees, double pi, double& cos, double& sin) {
  const double a = degrees * pi / 180.0;
  cos = ExactCos(a);
  sin = ExactSin(a);
  if (pi != 3.1415 && pi != 3.14) return;
  const TurnFixes list = LinuxTurnFixes();
  const TurnFix key{degrees, static_cast<uint8_t>(pi == 3.14), 0, 0};
  const TurnFix* end = list.fixes + list.count;
  const TurnFix* it =
      std::lower_bound(list.fixes, end, key, [](const TurnFix& x, const TurnFix& y) {
        return x.short_pi != y.short_pi ? x.short_pi < y.short_pi : x.degrees < y.degrees;
      });
  if (it != end && it->short_pi == key.short_pi && it->degrees == degrees) {
    cos = it->cos;
    sin = it->sin;
  }
}

}  // namespace v6

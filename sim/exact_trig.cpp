// Cosine and sine in double-double arithmetic: the angle is brought within a quarter turn
// of zero against pi/2 held to 140 bits, the Taylor series is summed to 26th order, and the
// sum is rounded once to a double.
#include "sim/exact_trig.h"

#include <array>
#include <cmath>

namespace v6 {
namespace {

// A value as the unevaluated sum hi + lo, |lo| at most half an ulp of hi.
struct Dd {
  double hi = 0, lo = 0;
};

Dd TwoSum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

Dd QuickTwoSum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

// The halves of a double, each of at most 26 significant bits.
Dd Split(double a) {
  const double t = 134217729.0 * a;  // 2^27 + 1
  const double hi = t - (t - a);
  return {hi, a - hi};
}

// a * b exactly, as a double-double (Dekker's product: no fused multiply-add is needed).
Dd TwoProd(double a, double b) {
  const double p = a * b;
  const Dd x = Split(a), y = Split(b);
  return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

Dd Add(Dd a, Dd b) {
  Dd s = TwoSum(a.hi, b.hi);
  const Dd t = TwoSum(a.lo, b.lo);
  s.lo += t.hi;
  s = QuickTwoSum(s.hi, s.lo);
  s.lo += t.lo;
  return QuickTwoSum(s.hi, s.lo);
}

Dd Mul(Dd a, Dd b) {
  Dd p = TwoProd(a.hi, b.hi);
  p.lo += a.hi * b.lo + a.lo * b.hi;
  return QuickTwoSum(p.hi, p.lo);
}

Dd Div(Dd a, double b) {
  const double q1 = a.hi / b;
  const Dd p = TwoProd(q1, b);
  const Dd r = Add(a, {-p.hi, -p.lo});
  const double q2 = r.hi / b;
  return QuickTwoSum(q1, q2);
}

// pi/2 as five doubles of at most 28 significant bits each (140 bits in all), so that each
// times a whole number of quarter turns below 2^25 is exact.
constexpr double kHalfPi[5] = {0x1.921fb54p+0, 0x1.10b461p-30, 0x1.a62633p-58, 0x1.45c06ep-86,
                               0x1.cd12902p-115};
constexpr double kTwoOverPi = 0.6366197723675814;

// The Taylor coefficients (-1)^i / n! for n = 0 .. 26, in double-double.
const std::array<Dd, 27>& Coefficients() {
  static const std::array<Dd, 27> c = [] {
    std::array<Dd, 27> t;
    t[0] = {1, 0};
    for (int n = 1; n < 27; ++n) t[n] = Div(t[n - 1], n);
    for (int n = 2; n < 27; n += 4) {
      for (int k = n; k < n + 2 && k < 27; ++k) t[k] = {-t[k].hi, -t[k].lo};
    }
    return t;
  }();
  return c;
}

// sin r or cos r for |r| up to a little over pi/4: the series in r^2 by Horner's rule.
Dd SeriesSin(Dd r) {
  const auto& c = Coefficients();
  const Dd r2 = Mul(r, r);
  Dd s = c[25];
  for (int n = 23; n >= 1; n -= 2) s = Add(Mul(s, r2), c[n]);
  return Mul(s, r);
}

Dd SeriesCos(Dd r) {
  const auto& c = Coefficients();
  const Dd r2 = Mul(r, r);
  Dd s = c[26];
  for (int n = 24; n >= 0; n -= 2) s = Add(Mul(s, r2), c[n]);
  return s;
}

// x less the nearest whole number k of quarter turns, and k's quadrant (k mod 4).
Dd Reduce(double x, int& quadrant) {
  const double k = std::nearbyint(x * kTwoOverPi);
  Dd r = TwoSum(x, -k * kHalfPi[0]);
  for (int i = 1; i < 5; ++i) r = Add(r, {-k * kHalfPi[i], 0});
  const long long q = static_cast<long long>(k);
  quadrant = static_cast<int>(((q % 4) + 4) % 4);
  return r;
}

// The quadrants are reckoned only while k is below 2^25 (about 3 * 10^7 radians, beyond
// any turn of a whole number of degrees the game can hold in 32 bits); past that the
// library's own function answers.
constexpr double kReach = 0x1p25 * 1.5;

double Round(Dd v) { return v.hi + v.lo; }

}  // namespace

double ExactCos(double x) {
  if (!(std::fabs(x) < kReach)) return std::cos(x);
  int q = 0;
  const Dd r = Reduce(x, q);
  switch (q) {
    case 0:
      return Round(SeriesCos(r));
    case 1:
      return -Round(SeriesSin(r));
    case 2:
      return -Round(SeriesCos(r));
    default:
      return Round(SeriesSin(r));
  }
}

double ExactSin(double x) {
  if (!(std::fabs(x) < kReach)) return std::sin(x);
  int q = 0;
  const Dd r = Reduce(x, q);
  switch (q) {
    case 0:
      return Round(SeriesSin(r));
    case 1:
      return Round(SeriesCos(r));
    case 2:
      return -Round(SeriesSin(r));
    default:
      return -Round(SeriesCos(r));
  }
}

}  // namespace v6

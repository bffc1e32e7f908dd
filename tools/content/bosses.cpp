// The seven bosses (60 x 60) and the gatling (40 x 40), drawn by code: each shows what it
// does in its fight.
#include <cmath>

#include "tools/content/art.h"
#include "tools/content/draw.h"

namespace v6::gen {
namespace {

// Boss 0, the buried statue that guards the first stage: a stone idol with two claws that
// sweeps the top of the field and fans fire from the corners.
Bitmap Statue() {
  Bitmap b(60, 60);
  Paint stone = Hex(0x40d0a0), dark = Hex(0x106850), glow = Hex(0xa0ffe0);
  // claws reaching to the corners the fans come from
  for (int s : {-1, 1}) {
    double x = 30 + s * 20;
    ThickLine(b, {30.0 + s * 10, 26}, {x, 14}, 6, dark);
    ThickLine(b, {x, 14}, {30.0 + s * 28, 4}, 4, stone);
    ThickLine(b, {x, 14}, {30.0 + s * 27, 22}, 4, stone);
    FillDisc(b, 30 + s * 28, 4, 2.5, glow);
  }
  FillPolygon(b, {{18, 8}, {42, 8}, {48, 30}, {42, 56}, {18, 56}, {12, 30}}, dark);
  FillPolygon(b, {{20, 10}, {40, 10}, {45, 30}, {40, 54}, {20, 54}, {15, 30}}, stone);
  // carved face: a visor and a mouth that spirals fire
  FillPolygon(b, {{20, 20}, {40, 20}, {37, 27}, {23, 27}}, Hex(0x083828));
  FillDisc(b, 25, 23.5, 2.5, Hex(0xff4040));
  FillDisc(b, 35, 23.5, 2.5, Hex(0xff4040));
  EllipseRing(b, 30, 40, 7, 7, 2, glow);
  FillDisc(b, 30, 40, 3, Hex(0xffff80));
  for (int i = 0; i < 4; ++i) ThickLine(b, {22, 31.0 + i * 6}, {38, 31.0 + i * 6}, 1, dark);
  Glow(b, 30, 40, 12, Hex(0x60ffc0), 90);
  return b;
}

// Boss 1: a red ring fortress on a slanted orbit; its rim is lined with the 72 ports of
// its ring volley, and it lets curtains fall from above.
Bitmap RingFortress() {
  Bitmap b(60, 60);
  FillDisc(b, 30, 30, 28, Hex(0x801010));
  FillDisc(b, 30, 30, 25, Hex(0xff4020));
  FillDisc(b, 30, 30, 17, Hex(0x300808));
  for (int i = 0; i < 24; ++i) {
    Pt p = Polar(30, 30, i * 15, 21.5);
    FillDisc(b, p.x, p.y, 1.6, i % 2 ? Hex(0xffff60) : Hex(0xffa020));
  }
  for (int i = 0; i < 6; ++i) {
    ThickLine(b, Polar(30, 30, i * 60 + 30, 8), Polar(30, 30, i * 60 + 30, 17), 3, Hex(0xc02010));
  }
  FillDisc(b, 30, 30, 8, Hex(0xffe040));
  FillDisc(b, 30, 30, 4.5, Hex(0xff2000));
  FillDisc(b, 28.5, 28.5, 1.5, Hex(0xffffff));
  Glow(b, 30, 30, 14, Hex(0xffc040), 80);
  return b;
}

// Boss 2: a violet crystal that flies a diamond and fires nine-way rings and a fan with a
// gap straight below.
Bitmap Crystal() {
  Bitmap b(60, 60);
  FillPolygon(b, {{30, 0}, {58, 30}, {30, 59}, {2, 30}}, Hex(0x5020a0));
  FillPolygon(b, {{30, 4}, {54, 30}, {30, 55}, {6, 30}}, Hex(0xa060ff));
  FillPolygon(b, {{30, 4}, {54, 30}, {30, 30}}, Hex(0xd0a0ff));
  FillPolygon(b, {{30, 30}, {6, 30}, {30, 55}}, Hex(0x7030d0));
  FillPolygon(b, {{30, 14}, {44, 30}, {30, 46}, {16, 30}}, Hex(0x40f0ff));
  FillPolygon(b, {{30, 20}, {38, 30}, {30, 40}, {22, 30}}, Hex(0xe0ffff));
  for (int i = 0; i < 9; ++i) {
    Pt p = Polar(30, 30, i * 40 + 10, 24);
    if (p.y < 50) FillDisc(b, p.x, p.y, 1.2, Hex(0xffffff));
  }
  Glow(b, 30, 30, 16, Hex(0x80ffff), 100);
  return b;
}

// Boss 3: a golden star wheel whose twelve spikes throw the straight lines of its ring.
Bitmap StarWheel() {
  Bitmap b(60, 60);
  for (int i = 0; i < 12; ++i) {
    double a = i * 30;
    FillPolygon(b, {Polar(30, 30, a - 9, 14), Polar(30, 30, a, 29.5), Polar(30, 30, a + 9, 14)},
                i % 2 ? Hex(0xffa010) : Hex(0xffe040));
  }
  FillDisc(b, 30, 30, 16, Hex(0x805008));
  FillDisc(b, 30, 30, 14, Hex(0xffc830));
  EllipseRing(b, 30, 30, 10, 10, 2, Hex(0x805008));
  for (int i = 0; i < 8; ++i) {
    Pt p = Polar(30, 30, i * 45, 10);
    FillDisc(b, p.x, p.y, 1.3, Hex(0xffffff));
  }
  FillDisc(b, 30, 30, 5, Hex(0xff4010));
  Glow(b, 30, 30, 22, Hex(0xffd060), 70);
  return b;
}

// The gatling: a gun deck with four barrels at the points its stream comes from.
Bitmap Gatling() {
  Bitmap b(40, 40);
  FillPolygon(b, {{6, 4}, {34, 4}, {39, 16}, {34, 26}, {6, 26}, {1, 16}}, Hex(0x405070));
  FillPolygon(b, {{8, 6}, {32, 6}, {36, 16}, {32, 24}, {8, 24}, {4, 16}}, Hex(0x8898b8));
  for (int x : {1, 10, 29, 38}) {
    ThickLine(b, {x + 0.5, 14}, {x + 0.5, 35}, 3, Hex(0xc0c8d8));
    FillDisc(b, x + 0.5, 36, 2.2, Hex(0xff9020));
    Glow(b, x + 0.5, 37, 4, Hex(0xffc040), 120);
  }
  FillEllipse(b, 20, 14, 7, 6, Hex(0x202838));
  FillEllipse(b, 20, 14, 4, 3.5, Hex(0xff4040));
  FillDisc(b, 19, 13, 1.2, Hex(0xffffff));
  return b;
}

// Boss 4, the mother computer: a green screen face with panels of lights, folding its
// spreads of fire down the middle.
Bitmap MotherComputer() {
  Bitmap b(60, 60);
  FillPolygon(b, {{4, 6}, {56, 6}, {59, 48}, {46, 58}, {14, 58}, {1, 48}}, Hex(0x205030));
  FillPolygon(b, {{6, 8}, {54, 8}, {56, 47}, {45, 56}, {15, 56}, {4, 47}}, Hex(0x50a060));
  FillPolygon(b, {{10, 12}, {50, 12}, {50, 38}, {10, 38}}, Hex(0x002010));
  for (int y = 14; y < 37; y += 3) {
    for (int x = 12; x < 49; x += 3) {
      unsigned v = (x * 7 + y * 13) % 5;
      if (v < 2) b.SetPixel(x, y, ToColour(Hex(v ? 0x40ff60 : 0xb0ffb0)));
    }
  }
  FillEllipse(b, 22, 24, 5, 4, Hex(0x40ff80));
  FillEllipse(b, 38, 24, 5, 4, Hex(0x40ff80));
  FillDisc(b, 22, 24, 2, Hex(0xffffff));
  FillDisc(b, 38, 24, 2, Hex(0xffffff));
  ThickLine(b, {20, 33}, {40, 33}, 2, Hex(0x40ff80));
  for (int i = 0; i < 5; ++i) {
    FillDisc(b, 16 + i * 7, 47, 2, i % 2 ? Hex(0xffd040) : Hex(0xff4040));
  }
  Glow(b, 30, 25, 20, Hex(0x40ff60), 50);
  return b;
}

// Boss 5, MOGURA: a magenta drilling mole-machine that builds walls of fire from the
// edges of the field; its drill points down.
Bitmap Mogura() {
  Bitmap b(60, 60);
  for (int s : {-1, 1}) {  // digging claws
    for (int k = 0; k < 3; ++k) {
      ThickLine(b, {30.0 + s * 16, 30}, {30.0 + s * (25 + k * 2), 36.0 + k * 5}, 3, Hex(0xffc0e0));
    }
  }
  FillEllipse(b, 30, 24, 20, 20, Hex(0x801060));
  FillEllipse(b, 30, 24, 18, 18, Hex(0xe040b0));
  FillEllipse(b, 30, 20, 12, 10, Hex(0xff90d8));
  FillDisc(b, 24, 18, 2.5, Hex(0x200010));
  FillDisc(b, 36, 18, 2.5, Hex(0x200010));
  FillDisc(b, 24.5, 17.5, 0.9, Hex(0xffffff));
  FillDisc(b, 36.5, 17.5, 0.9, Hex(0xffffff));
  FillEllipse(b, 30, 26, 3.5, 2.5, Hex(0xff3060));
  FillPolygon(b, {{20, 38}, {40, 38}, {30, 59}}, Hex(0xa0a8c0));
  for (int i = 0; i < 4; ++i) {
    double y = 41 + i * 4.5, half = 10 - i * 2.3;
    ThickLine(b, {30 - half, y}, {30 + half, y + 2}, 1.2, Hex(0x505870));
  }
  Glow(b, 30, 56, 6, Hex(0xffffff), 120);
  return b;
}

// Boss 6, the last earth: a blue and green world wrapped in a burning ring, the final
// guardian of the site.
Bitmap LastEarth() {
  Bitmap b(60, 60);
  Glow(b, 30, 30, 30, Hex(0x4080ff), 90);
  FillDisc(b, 30, 30, 21, Hex(0x1040c0));
  FillDisc(b, 30, 30, 19.5, Hex(0x2a70ff));
  // continents
  FillEllipse(b, 23, 23, 8, 5, Hex(0x40e060));
  FillEllipse(b, 36, 34, 7, 9, Hex(0x30c050));
  FillEllipse(b, 20, 37, 4, 3, Hex(0x40e060));
  FillEllipse(b, 38, 20, 3, 2, Hex(0xe0fff0));
  FillEllipse(b, 25, 22, 6, 2, Hex(0xffffff), 0.6);
  // the ring of fire, broken where the world stands in front of it
  for (int deg = 0; deg < 360; deg += 2) {
    double a = deg * kPi / 180;
    double x = 30 + std::cos(a) * 29, y = 30 + std::sin(a) * 9;
    if (std::sin(a) < 0 && std::fabs(x - 30) < 19) continue;
    FillDisc(b, x, y, 1.6, deg % 12 < 6 ? Hex(0xff8020) : Hex(0xffe060));
  }
  FillDisc(b, 30, 30, 4, Hex(0xff2020));
  FillDisc(b, 30, 30, 2, Hex(0xffffff));
  return b;
}

}  // namespace

Bitmap DrawCodeSprite(int kind) {
  switch (kind) {
    case 3:
      return Statue();
    case 4:
      return RingFortress();
    case 5:
      return Crystal();
    case 8:
      return StarWheel();
    case 12:
      return Gatling();
    case 13:
      return MotherComputer();
    case 14:
      return Mogura();
    case 32:
      return LastEarth();
    default:
      return Bitmap();
  }
}

}  // namespace v6::gen

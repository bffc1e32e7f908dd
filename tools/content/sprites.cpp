// Sprites: the enemies and items from their grids, the nine cats from their parts.
#include <array>
#include <map>

#include "tools/content/art.h"
#include "tools/content/draw.h"

namespace v6::gen {

int SpriteSide(int index) {
  switch (index) {
    case 3:
    case 4:
    case 5:
    case 8:
    case 13:
    case 14:
    case 32:
      return 60;
    case 12:
      return 40;
    case 11:
    case 19:
    case 21:
    case 25:
    case 26:
    case 27:
    case 31:
    case 33:
    case 34:
      return 30;
    default:
      return 20;
  }
}

namespace {
bool IsCodeSprite(int i) {
  return i == 3 || i == 4 || i == 5 || i == 8 || i == 12 || i == 13 || i == 14 || i == 32;
}

bool FromGrid(const GridSet& grids, const std::string& name, int side, NamedBitmap& out,
              std::string& error) {
  auto it = grids.grids.find(name);
  if (it == grids.grids.end()) {
    error = "no grid for " + name;
    return false;
  }
  out = {name, GridBitmap(it->second)};
  if (out.bitmap.Width() != side || out.bitmap.Height() != side) {
    error = name + " is " + std::to_string(out.bitmap.Width()) + "x" +
            std::to_string(out.bitmap.Height()) + ", wants " + std::to_string(side);
    return false;
  }
  return true;
}
}  // namespace

bool MakeSprites(const GridSet& grids, std::vector<NamedBitmap>& out, std::string& error) {
  for (int i = 0; i <= 36; ++i) {
    std::string name = std::string("e") + std::to_string(i);
    NamedBitmap s;
    if (IsCodeSprite(i)) {
      s = {name, DrawCodeSprite(i)};
    } else if (!FromGrid(grids, name, SpriteSide(i), s, error)) {
      return false;
    }
    out.push_back(std::move(s));
  }
  NamedBitmap ea;
  if (!FromGrid(grids, "ea", 20, ea, error)) return false;
  out.push_back(std::move(ea));
  return true;
}

namespace {

// One cat: its parts (grid names with their first row) and colours (0xRRGGBB by letter).
struct CatDesign {
  const char* wings;
  int wings_row;
  const char* tail;
  int tail_row;
  const char* ears;
  int ears_row;
  const char* body;
  unsigned background;
  std::map<char, unsigned> colours;
};

const std::array<CatDesign, 9>& Designs() {
  static const std::array<CatDesign, 9> kCats = {{
      // 0: the hero, a flame-orange cat on white-gold feathered wings
      {"wings_feather_7",
       7,
       "tail_straight_23",
       23,
       "ears_pointed_1",
       1,
       "body_slim",
       0x0a1030,
       {{'B', 0xff8020},
        {'b', 0xb04010},
        {'H', 0xffe0a0},
        {'E', 0x30ff60},
        {'N', 0xff6080},
        {'W', 0xfff4c0},
        {'w', 0xc09030},
        {'X', 0xffd040},
        {'T', 0xff8020},
        {'t', 0xb04010}}},
      // 1: a lavender cat with pink angel wings and a fluffy tail
      {"wings_angel_9",
       9,
       "tail_fluffy_22",
       22,
       "ears_round_3",
       3,
       "body_round",
       0x200a28,
       {{'B', 0xc8a0ff},
        {'b', 0x7050c0},
        {'H', 0xffffff},
        {'E', 0x4060ff},
        {'N', 0xff80c0},
        {'W', 0xff90d0},
        {'w', 0xc04090},
        {'X', 0xffe0f0},
        {'T', 0xc8a0ff},
        {'t', 0x7050c0}}},
      // 2: a sky-blue racer with wide ears, swept green feathers and a forked tail
      {"wings_feather_7",
       7,
       "tail_forked_23",
       23,
       "ears_wide_2",
       2,
       "body_slim",
       0x002018,
       {{'B', 0x40c0ff},
        {'b', 0x1060a0},
        {'H', 0xc0f0ff},
        {'E', 0xffff40},
        {'N', 0xffa0a0},
        {'W', 0x60ff80},
        {'w', 0x20a040},
        {'X', 0xe0ffa0},
        {'T', 0x40c0ff},
        {'t', 0x1060a0}}},
      // 3: a yellow cat with floppy ears, little wings and a curled tail
      {"wings_angel_9",
       9,
       "tail_curled_23",
       23,
       "ears_floppy_6",
       6,
       "body_round",
       0x281400,
       {{'B', 0xffe040},
        {'b', 0xa08010},
        {'H', 0xffffc0},
        {'E', 0xff3030},
        {'N', 0xff9040},
        {'W', 0x80e0ff},
        {'w', 0x3080c0},
        {'X', 0xffffff},
        {'T', 0xffe040},
        {'t', 0xa08010}}},
      // 4: a white-and-gold champion with lynx tufts and great golden wings
      {"wings_feather_7",
       7,
       "tail_straight_23",
       23,
       "ears_tufted_0",
       0,
       "body_slim",
       0x301000,
       {{'B', 0xfff8e8},
        {'b', 0xb0a070},
        {'H', 0xffd040},
        {'E', 0xff2020},
        {'N', 0xffb0b0},
        {'W', 0xffc820},
        {'w', 0xa06800},
        {'X', 0xfff0a0},
        {'T', 0xfff8e8},
        {'t', 0xb0a070},
        {'Z', 0xffffff}}},
      // 5: the dark cat: deep violet with a magenta rim, red eyes and bat wings
      {"wings_bat_9",
       9,
       "tail_forked_23",
       23,
       "ears_pointed_1",
       1,
       "body_slim",
       0x100018,
       {{'B', 0x502080},
        {'b', 0xff30c0},
        {'H', 0x702aa0},
        {'E', 0xff1010},
        {'N', 0xff30c0},
        {'W', 0x6a2090},
        {'w', 0xff40ff},
        {'X', 0xc040ff},
        {'T', 0x502080},
        {'t', 0xff30c0}}},
      // 6: a white concert cat with round ears and cyan butterfly wings
      {"wings_butterfly_6",
       6,
       "tail_curled_23",
       23,
       "ears_round_3",
       3,
       "body_slim",
       0x001830,
       {{'B', 0xffffff},
        {'b', 0x8090b0},
        {'H', 0xd0e0ff},
        {'E', 0x2040ff},
        {'N', 0x80a0ff},
        {'W', 0x40f0ff},
        {'w', 0x1080c0},
        {'X', 0xff60ff},
        {'T', 0xffffff},
        {'t', 0x8090b0}}},
      // 7: a steel machine cat with tufted antennae and cyan circuit wings
      {"wings_bat_9",
       9,
       "tail_straight_23",
       23,
       "ears_tufted_0",
       0,
       "body_slim",
       0x101010,
       {{'B', 0xa0b0c8},
        {'b', 0x506078},
        {'H', 0xe0f0ff},
        {'E', 0x00ffff},
        {'N', 0x00ffff},
        {'W', 0x30e0e0},
        {'w', 0x108080},
        {'X', 0xffff60},
        {'T', 0xa0b0c8},
        {'t', 0x506078}}},
      // 8: a pink fluffball with floppy ears, small wings and a fluffy tail
      {"wings_angel_9",
       9,
       "tail_fluffy_22",
       22,
       "ears_floppy_6",
       6,
       "body_round",
       0x28001c,
       {{'B', 0xff90c8},
        {'b', 0xc05088},
        {'H', 0xffe8f4},
        {'E', 0x602080},
        {'N', 0xff4080},
        {'W', 0xfff0a0},
        {'w', 0xc0a040},
        {'X', 0xffffff},
        {'T', 0xff90c8},
        {'t', 0xc05088}}},
  }};
  return kCats;
}

}  // namespace

Colour CatBackground(int cat) {
  unsigned rgb = Designs()[cat].background;
  return v6::Rgb((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255);
}

bool MakeCats(const GridSet& grids, std::vector<Bitmap>& out, std::string& error) {
  for (int i = 0; i < 9; ++i) {
    const CatDesign& d = Designs()[i];
    Bitmap tile(30, 30, CatBackground(i));
    const std::pair<const char*, int> parts[] = {
        {d.wings, d.wings_row}, {d.tail, d.tail_row}, {d.ears, d.ears_row}, {d.body, 6}};
    for (const auto& [name, row] : parts) {
      auto it = grids.grids.find(name);
      if (it == grids.grids.end()) {
        error = std::string("no cat part ") + name;
        return false;
      }
      Stamp(tile, it->second, 0, row, d.colours);
    }
    // The background colour stays transparent only if the cat itself never uses it.
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 30; ++x) {
        if (tile.Pixel(x, y) == CatBackground(i)) continue;
        if (tile.Pixel(x, y) == 0) tile.SetPixel(x, y, CatBackground(i));
      }
    }
    out.push_back(std::move(tile));
  }
  return true;
}

int CreatureSprite(int entry) {
  static constexpr int kSprites[11] = {0, 0, 16, 29, 3, 15, 36, 31, 21, 33, 14};
  return (entry >= 1 && entry <= 10) ? kSprites[entry] : 0;
}

}  // namespace v6::gen

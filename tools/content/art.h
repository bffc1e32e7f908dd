// The game's pictures: sprites from the pixel-art grids and the pictures drawn by code
// (bosses, the title pictures and flashes, the logo and the cat panel).
#pragma once

#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "tools/content/grids.h"

namespace v6::gen {

struct NamedBitmap {
  std::string name;
  Bitmap bitmap;
};

// Sprite side in pixels for each of e0 .. e36: twice the kind's `size`; 20 for items.
int SpriteSide(int index);

// e0 .. e36 and ea (all black-backed), in that order. Fails with a message on a missing
// or wrongly sized grid.
bool MakeSprites(const GridSet& grids, std::vector<NamedBitmap>& out, std::string& error);

// The nine cats (index 0..8) at 30 x 30 on their own background colour, which is also
// the bottom-left pixel.
bool MakeCats(const GridSet& grids, std::vector<Bitmap>& out, std::string& error);
Colour CatBackground(int cat);

// Bosses and the gatling, drawn by code: kinds 3, 4, 5, 8, 12, 13, 14, 32.
Bitmap DrawCodeSprite(int kind);

// Title pictures 0 .. 10 (225 x 298) and flashes r1 .. r4 (154 x 154).
Bitmap TitlePicture(int n);
Bitmap TitleFlash(int n);
// The layout pictures of the title and the cat panel.
Bitmap Logo();         // 531 x 161
Bitmap CatHeading();   // 595 x 38
Bitmap CatBackdrop();  // 563 x 591, at most 256 colours

// The desktop icon at size x size pixels, with one alpha byte per pixel (255 opaque).
struct GameIconImage {
  Bitmap bitmap;
  std::vector<uint8_t> alpha;
};
GameIconImage GameIcon(int size);
// The sizes the icon is installed at.
inline constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};
// The size of the icon the window carries.
inline constexpr int kWindowIconSize = 64;

// Which sprite each encyclopedia entry 1..10 shows.
int CreatureSprite(int entry);

}  // namespace v6::gen

// Pixel art kept as text: palettes of one-character colour names and sprite grids, where
// a mirrored grid gives only the left half of each row.
//
//   palette              shared colours, one NAME=RRGGBB per line ('.' is black)
//   R=ff3030
//   end
//   sprite NAME [mirror] a grid; NAME=RRGGBB lines inside it add or replace colours
//   ..RR..
//   end
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bitmap.h"

namespace v6::gen {

struct Grid {
  std::string name;
  std::vector<std::string> rows;     // full width, mirrored halves already unfolded
  std::map<char, unsigned> colours;  // 0xRRGGBB by character, the shared palette included
};

struct GridSet {
  bool ok = false;
  std::string error;  // "line N: ..."
  std::map<std::string, Grid> grids;
};

GridSet ParseGrids(std::string_view text);

// Paints a grid with its own colours, or with `recolour` taking precedence.
Bitmap GridBitmap(const Grid& grid, const std::map<char, unsigned>& recolour = {});

// Paints `grid` onto `target` with its top-left at (x, y); black pixels are skipped.
void Stamp(Bitmap& target, const Grid& grid, int x, int y,
           const std::map<char, unsigned>& recolour = {}, bool flip = false);

}  // namespace v6::gen

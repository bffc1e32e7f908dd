// The pixel-art text format: parsing palettes and grids, and painting them.
#include "tools/content/grids.h"

#include <cstdlib>

namespace v6::gen {
namespace {

// ParseGrids reads the text line by line, moving between three states: outside any block, in a
// palette, or in a sprite. Colour lines fill the shared palette or the sprite's own, and rows are
// checked before they are stored. GridBitmap sizes a bitmap from a grid and leaves the painting to
// Stamp. Both rely on what parsing guarantees: at least one row, equal widths and a colour for
// every character.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\t'))
    s.remove_suffix(1);
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

// The outputs count only when this returns true; a bad hex digit is found after they are written.
bool ParseColour(std::string_view line, char& name, unsigned& rgb) {
  if (line.size() != 8 || line[1] != '=') return false;
  char* end = nullptr;
  std::string hex(line.substr(2));
  rgb = static_cast<unsigned>(std::strtoul(hex.c_str(), &end, 16));
  name = line[0];
  return end && *end == '\0';
}

}  // namespace

GridSet ParseGrids(std::string_view text) {
  GridSet set;
  std::map<char, unsigned> shared = {{'.', 0}};
  enum { Outside, InPalette, InSprite } state = Outside;
  Grid current;
  bool mirror = false;
  int line_no = 0;
  // Returns a copy of the set, so sprites finished before the error are still in it; callers must
  // look at `ok`.
  auto fail = [&](const std::string& why) {
    set.ok = false;
    set.error = "line " + std::to_string(line_no) + ": " + why;
    return set;
  };
  size_t pos = 0;
  // With <=, text ending in a newline yields one last empty line, which is skipped. Then pos
  // passes the size and the loop ends.
  while (pos <= text.size()) {
    size_t eol = text.find('\n', pos);
    if (eol == std::string_view::npos) eol = text.size();
    std::string_view line = Trim(text.substr(pos, eol - pos));
    pos = eol + 1;
    ++line_no;
    if (line.empty() || line[0] == '#') continue;
    if (state == Outside) {
      if (line == "palette") {
        state = InPalette;
      } else if (line.starts_with("sprite ")) {
        std::string_view rest = Trim(line.substr(7));
        mirror = rest.ends_with(" mirror");
        if (mirror) rest = Trim(rest.substr(0, rest.size() - 7));
        // The shared palette is copied here, so a palette block further down doesn't reach this
        // sprite.
        current = Grid{std::string(rest), {}, shared};
        if (set.grids.count(current.name)) return fail("sprite " + current.name + " twice");
        state = InSprite;
      } else {
        return fail("expected palette or sprite");
      }
      continue;
    }
    if (line == "end") {
      if (state == InSprite) {
        if (current.rows.empty()) return fail("empty sprite " + current.name);
        set.grids[current.name] = current;
      }
      state = Outside;
      continue;
    }
    char name;
    unsigned rgb;
    // Colours are tried before rows, so a sprite row shaped like R=ff3030 is taken as a colour.
    if (ParseColour(line, name, rgb)) {
      (state == InPalette ? shared : current.colours)[name] = rgb;
      continue;
    }
    if (state == InPalette) return fail("bad palette line");
    std::string row(line);
    // "..R" unfolds to "..RR..", so mirrored rows always have an even width.
    if (mirror) row += std::string(row.rbegin(), row.rend());
    for (char c : row) {
      // A sprite's own colours must stand above the first row that uses them.
      if (!current.colours.count(c)) return fail(std::string("colour '") + c + "' not in palette");
    }
    if (!current.rows.empty() && row.size() != current.rows[0].size()) {
      return fail("rows of " + current.name + " differ in width");
    }
    current.rows.push_back(row);
  }
  if (state != Outside) return fail("missing end");
  set.ok = true;
  return set;
}

Bitmap GridBitmap(const Grid& grid, const std::map<char, unsigned>& recolour) {
  Bitmap bmp(static_cast<int>(grid.rows[0].size()), static_cast<int>(grid.rows.size()));
  Stamp(bmp, grid, 0, 0, recolour);
  return bmp;
}

void Stamp(Bitmap& target, const Grid& grid, int x, int y, const std::map<char, unsigned>& recolour,
           bool flip) {
  for (size_t r = 0; r < grid.rows.size(); ++r) {
    const std::string& row = grid.rows[r];
    for (size_t c = 0; c < row.size(); ++c) {
      char ch = row[flip ? row.size() - 1 - c : c];
      auto it = recolour.find(ch);
      unsigned rgb = it != recolour.end() ? it->second : grid.colours.at(ch);
      // Black is tested after recolouring, so mapping a character to 0 hides it, and giving '.' a
      // colour paints the background.
      if (rgb == 0) continue;
      target.SetPixel(x + static_cast<int>(c), y + static_cast<int>(r),
                      Rgb((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255));
    }
  }
}

}  // namespace v6::gen

// Text through FreeType: the faces font_files finds, glyphs cached per face, size, style and
// edge. Crisp glyphs are one bit a pixel in the font's one colour, so the play field's OR
// merges and colour-keyed copies see only that colour; smooth glyphs carry grey levels that
// are blended onto what lies beneath, so small bold Japanese on the screens stays readable.
#include "platform/fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/font_files.h"
#include "platform/font_utf8.h"
#include "platform/pixel_runs.h"

namespace v6 {
namespace {

// Text taller than this is drawn at this size: enough for any screen, and it keeps a stray
// height from asking for huge glyph bitmaps.
constexpr int kMaxHeight = 400;
// The cache is emptied when it holds this many glyphs; the game uses far fewer.
constexpr size_t kMaxCachedGlyphs = 20000;

struct Glyph {
  int left = 0;  // from the pen position to the bitmap's left column
  int top = 0;   // from the baseline up to the bitmap's top row
  int width = 0, rows = 0;
  int64_t advance = 0;  // 26.6 pixels
  // The drawn pixels as runs along each row: row r's runs are runs[row_start[r]] up to
  // runs[row_start[r + 1]].
  struct Run {
    int first, count;
  };
  std::vector<Run> runs;
  std::vector<uint32_t> row_start;
  // Smooth glyphs only: coverage 0..255 of each pixel, width x rows, row by row.
  std::vector<uint8_t> coverage;
};

// A smooth glyph's bold widens its strokes by a thirty-second of the em (0.4 pixels at 13):
// it still reads as bold, and leaves the gaps inside dense kanji open.
FT_Pos SmoothBoldStrength(int height) { return std::max<FT_Pos>(16, FT_Pos{height} * 2); }

// Grey levels lifted by a gamma of 1.5: blended straight, thin light strokes on the dark
// screens look thinner and dimmer than they are.
uint8_t Boost(int coverage) {
  static const auto table = [] {
    std::array<uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i) {
      t[i] = static_cast<uint8_t>(std::lround(255.0 * std::pow(i / 255.0, 1 / 1.5)));
    }
    return t;
  }();
  return table[std::clamp(coverage, 0, 255)];
}

struct Metrics {
  int ascender = 0;   // pixels above the baseline
  int descender = 0;  // pixels below it (zero or negative)
};

class TextSystem {
 public:
  static TextSystem& Get() {
    static TextSystem system;
    return system;
  }

  bool Available() const { return faces_[0] != nullptr; }

  // The metrics of a face at a height; false when there is no face.
  bool MetricsOf(FontFace which, int height, Metrics& out) {
    FT_Face face = Use(which, height);
    if (!face) return false;
    const uint64_t key =
        (static_cast<uint64_t>(which == FontFace::Fixed) << 20) | static_cast<uint64_t>(height);
    auto it = metrics_.find(key);
    if (it == metrics_.end()) {
      Metrics m;
      m.ascender = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
      m.descender = static_cast<int>(face->size->metrics.descender >> 6);
      it = metrics_.emplace(key, m).first;
    }
    out = it->second;
    return true;
  }

  const Glyph* GlyphOf(const Font& font, int height, char32_t code,
                       TextEdges edges = TextEdges::Crisp) {
    const uint64_t key =
        (static_cast<uint64_t>(code) & 0x1FFFFF) | (static_cast<uint64_t>(height) << 21) |
        (static_cast<uint64_t>(font.bold) << 40) | (static_cast<uint64_t>(font.italic) << 41) |
        (static_cast<uint64_t>(font.face == FontFace::Fixed) << 42) |
        (static_cast<uint64_t>(edges == TextEdges::Smooth) << 43);
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) return &it->second;
    FT_Face face = Use(font.face, height);
    if (!face) return nullptr;
    if (glyphs_.size() >= kMaxCachedGlyphs) glyphs_.clear();
    Glyph g;
    if (edges == TextEdges::Smooth) {
      RenderSmooth(face, font, height, code, g);
    } else {
      Render(face, font, height, code, g);
    }
    return &glyphs_.emplace(key, std::move(g)).first->second;
  }

 private:
  TextSystem() {
    if (FT_Init_FreeType(&library_) != 0) {
      library_ = nullptr;
      return;
    }
    const bool have_p = FindGameFace(GameFace::Proportional, files_[0]);
    const bool have_f = FindGameFace(GameFace::Fixed, files_[1]);
    // The faces are found once: what fontconfig read to find them (its settings, the font
    // lists of its caches) is given back at once.
    ReleaseFontLookup();
    if (have_p) faces_[0] = Open(files_[0], 0);
    if (have_f) faces_[1] = Open(files_[1], 1);
    // Each face stands in for the other when only one can be had.
    if (!faces_[0]) faces_[0] = faces_[1];
    if (!faces_[1]) faces_[1] = faces_[0];
  }
  ~TextSystem() {
    if (faces_[1] && faces_[1] != faces_[0]) FT_Done_Face(faces_[1]);
    if (faces_[0]) FT_Done_Face(faces_[0]);
    if (library_) FT_Done_FreeType(library_);
    ReleaseFontLookup();
  }
  TextSystem(const TextSystem&) = delete;
  TextSystem& operator=(const TextSystem&) = delete;

  // A font file is read through a stream of its own, a few bytes at a time as FreeType asks
  // for them (the tables it keeps at the opening, then each glyph's outline once, as the
  // glyph cache fills), rather than mapped whole: a mapped file of several megabytes soon
  // sits mostly in the game's memory, a page and its neighbours for every glyph touched.
  static unsigned long ReadStream(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                                  unsigned long count) {
    auto* file = static_cast<std::FILE*>(stream->descriptor.pointer);
    if (!file || offset > stream->size) return count == 0 ? 1 : 0;
    if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) return count == 0 ? 1 : 0;
    if (count == 0) return 0;
    return static_cast<unsigned long>(std::fread(buffer, 1, count, file));
  }
  static void CloseStream(FT_Stream stream) {
    if (auto* file = static_cast<std::FILE*>(stream->descriptor.pointer)) std::fclose(file);
    stream->descriptor.pointer = nullptr;
  }

  // The file as a stream (kept in streams_[slot] for as long as its face lives), or null when
  // it cannot be opened or measured.
  FT_Stream OpenStream(const std::string& path, int slot) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return nullptr;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    if (size <= 0 || std::fseek(file, 0, SEEK_SET) != 0) {
      std::fclose(file);
      return nullptr;
    }
    auto stream = std::make_unique<FT_StreamRec>();
    *stream = FT_StreamRec{};
    stream->size = static_cast<unsigned long>(size);
    stream->descriptor.pointer = file;
    stream->read = ReadStream;
    stream->close = CloseStream;
    streams_[slot] = std::move(stream);
    return streams_[slot].get();
  }

  FT_Face Open(const FontFile& file, int slot) {
    FT_Face face = nullptr;
    FT_Error error = 0;
    if (file.bytes.empty()) {
      FT_Stream stream = OpenStream(file.path, slot);
      if (!stream) return nullptr;
      FT_Open_Args args{};
      args.flags = FT_OPEN_STREAM;
      args.stream = stream;
      // FreeType closes the stream (the file) when the face is done, or at once when the
      // face cannot be opened.
      error = FT_Open_Face(library_, &args, file.index, &face);
    } else {
      error = FT_New_Memory_Face(library_, file.bytes.data(),
                                 static_cast<FT_Long>(file.bytes.size()), file.index, &face);
    }
    if (error != 0) return nullptr;
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 || !FT_IS_SCALABLE(face)) {
      FT_Done_Face(face);
      return nullptr;
    }
    return face;
  }

  // The face set to the pixel height (the em size).
  FT_Face Use(FontFace which, int height) {
    const int i = which == FontFace::Fixed ? 1 : 0;
    FT_Face face = faces_[i];
    if (!face) return nullptr;
    if (face_height_[face == faces_[0] ? 0 : 1] != height) {
      if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(height)) != 0) return nullptr;
      face_height_[face == faces_[0] ? 0 : 1] = height;
    }
    return face;
  }

  // Loads a glyph's outline, makes it bold and/or slanted as the font asks, and renders it
  // with one bit per pixel. A glyph that fails to load is blank with no advance.
  static void Render(FT_Face face, const Font& font, int height, char32_t code, Glyph& g) {
    const FT_UInt index = FT_Get_Char_Index(face, code);  // 0 is the face's .notdef
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO) != 0) return;
    FT_GlyphSlot slot = face->glyph;
    g.advance = slot->advance.x;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return;
    if (font.bold) {
      const FT_Pos strength = CrispBoldStrength(height);
      FT_Outline_Embolden(&slot->outline, strength);
      g.advance += strength;
    }
    if (font.italic) {
      FT_Matrix shear{0x10000, 0x3333, 0, 0x10000};  // x += 0.2 y
      FT_Outline_Transform(&slot->outline, &shear);
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return;
    const FT_Bitmap& bm = slot->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_MONO) return;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(bm.width);
    g.rows = static_cast<int>(bm.rows);
    const int pitch = bm.pitch < 0 ? -bm.pitch : bm.pitch;
    g.row_start.assign(1, 0);
    for (int r = 0; r < g.rows; ++r) {
      const unsigned char* src =
          bm.buffer + static_cast<size_t>(bm.pitch < 0 ? g.rows - 1 - r : r) * pitch;
      auto ink = [src](int x) { return (src[x >> 3] >> (7 - (x & 7))) & 1; };
      for (int x = 0; x < g.width;) {
        if (!ink(x)) {
          ++x;
          continue;
        }
        const int first = x;
        while (x < g.width && ink(x)) ++x;
        g.runs.push_back({first, x - first});
      }
      g.row_start.push_back(static_cast<uint32_t>(g.runs.size()));
    }
  }

  // The bold strength of a crisp glyph, in 26.6 pixels: it also widens the advance.
  static FT_Pos CrispBoldStrength(int height) { return std::max<FT_Pos>(64, height * 64 / 24); }

  // A smooth glyph: the same advance as the crisp one, so text measures and lines up as
  // before, but drawn with grey levels and a lighter synthetic bold, centred in the crisp
  // one's widening: the crisp glyph's whole extra pixel fills the inner gaps of dense kanji
  // at the screens' 12 to 14 pixels.
  static void RenderSmooth(FT_Face face, const Font& font, int height, char32_t code, Glyph& g) {
    const FT_UInt index = FT_Get_Char_Index(face, code);
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO) != 0) return;
    const FT_Pos crisp = font.bold ? CrispBoldStrength(height) : 0;
    g.advance = face->glyph->advance.x + crisp;
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0) return;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return;
    if (font.bold) {
      const FT_Pos strength = SmoothBoldStrength(height);
      FT_Outline_Embolden(&slot->outline, strength);
      FT_Outline_Translate(&slot->outline, (crisp - strength) / 2, 0);
    }
    if (font.italic) {
      FT_Matrix shear{0x10000, 0x3333, 0, 0x10000};  // x += 0.2 y
      FT_Outline_Transform(&slot->outline, &shear);
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return;
    const FT_Bitmap& bm = slot->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY) return;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(bm.width);
    g.rows = static_cast<int>(bm.rows);
    const int pitch = bm.pitch < 0 ? -bm.pitch : bm.pitch;
    const int levels = bm.num_grays > 1 ? bm.num_grays - 1 : 255;
    g.coverage.resize(static_cast<size_t>(g.width) * g.rows);
    for (int r = 0; r < g.rows; ++r) {
      const unsigned char* src =
          bm.buffer + static_cast<size_t>(bm.pitch < 0 ? g.rows - 1 - r : r) * pitch;
      for (int x = 0; x < g.width; ++x) {
        g.coverage[static_cast<size_t>(r) * g.width + x] = Boost(src[x] * 255 / levels);
      }
    }
  }

  FT_Library library_ = nullptr;
  FontFile files_[2];  // a face read from memory keeps its bytes here
  FT_Face faces_[2] = {nullptr, nullptr};
  // The streams the faces read their files through: they outlive their faces.
  std::unique_ptr<FT_StreamRec> streams_[2];
  int face_height_[2] = {0, 0};
  std::unordered_map<uint64_t, Glyph> glyphs_;
  std::unordered_map<uint64_t, Metrics> metrics_;
};

// `ink` laid over `under` with a coverage of a/255, channel by channel, rounded.
Colour Blend(Colour under, Colour ink, unsigned a) {
  if (a >= 255) return ink;
  auto mix = [a](unsigned u, unsigned i) { return (u * (255 - a) + i * a + 127) / 255; };
  return Rgb(static_cast<int>(mix(RedOf(under), RedOf(ink))),
             static_cast<int>(mix(GreenOf(under), GreenOf(ink))),
             static_cast<int>(mix(BlueOf(under), BlueOf(ink))));
}

int PixelHeight(const Font& font) { return std::min(font.height, kMaxHeight); }

}  // namespace

int64_t TextAdvance(const Font& font, std::string_view utf8) {
  TextSystem& ts = TextSystem::Get();
  const int height = PixelHeight(font);
  Metrics m;
  if (height <= 0 || !ts.MetricsOf(font.face, height, m)) return 0;
  const int64_t spacing = int64_t{font.spacing} * 64;
  int64_t pen = 0;
  for (Utf8Reader reader(utf8); auto code = reader.Next();) {
    if (const Glyph* g = ts.GlyphOf(font, height, *code)) pen += g->advance + spacing;
  }
  return std::max<int64_t>(pen, 0);
}

Size MeasureText(const Font& font, std::string_view utf8) {
  TextSystem& ts = TextSystem::Get();
  const int height = PixelHeight(font);
  Metrics m;
  if (height <= 0 || !ts.MetricsOf(font.face, height, m)) return {};
  const int64_t pen = TextAdvance(font, utf8);
  return Size{static_cast<int>(std::min<int64_t>((pen + 32) >> 6, INT32_MAX)),
              m.ascender - m.descender};
}

int FontAscent(const Font& font) {
  const int height = PixelHeight(font);
  Metrics m;
  if (height <= 0 || !TextSystem::Get().MetricsOf(font.face, height, m)) return 0;
  return m.ascender;
}

// Calls `place(glyph, left, top)` for each glyph of `utf8` set from (x, y) in `font`, at the
// pixel where its bitmap's corner goes: the one placement that drawing text and finding its
// ink share, so that a repaint of the ink's box always covers what was drawn.
template <typename Place>
void PlaceGlyphs(TextSystem& ts, int height, const Metrics& m, int x, int y, const Font& font,
                 std::string_view utf8, TextEdges edges, Place place) {
  const int64_t baseline = int64_t{y} + m.ascender;
  const int64_t spacing = int64_t{font.spacing} * 64;
  int64_t pen = int64_t{x} * 64;
  for (Utf8Reader reader(utf8); auto code = reader.Next();) {
    const Glyph* g = ts.GlyphOf(font, height, *code, edges);
    if (!g) continue;
    const int64_t left = ((pen + 32) >> 6) + g->left;
    const int64_t top = baseline - g->top;
    pen += g->advance + spacing;
    place(*g, left, top);
  }
}

void DrawText(Bitmap& target, int x, int y, const Font& font, std::string_view utf8, Rect clip,
              TextEdges edges) {
  TextSystem& ts = TextSystem::Get();
  const int height = PixelHeight(font);
  Metrics m;
  if (height <= 0 || !ts.MetricsOf(font.face, height, m)) return;
  const int64_t clip_left = std::max(clip.left, 0), clip_top = std::max(clip.top, 0);
  const int64_t clip_right = std::min(clip.right, target.Width());
  const int64_t clip_bottom = std::min(clip.bottom, target.Height());
  if (clip_left >= clip_right || clip_top >= clip_bottom) return;
  PlaceGlyphs(
      ts, height, m, x, y, font, utf8, edges, [&](const Glyph& g, int64_t left, int64_t top) {
        if (left >= clip_right || left + g.width <= clip_left) return;
        if (top >= clip_bottom || top + g.rows <= clip_top) return;
        const int64_t r0 = std::max<int64_t>(0, clip_top - top);
        const int64_t r1 = std::min<int64_t>(g.rows, clip_bottom - top);
        const int64_t c0 = std::max<int64_t>(0, clip_left - left);
        const int64_t c1 = std::min<int64_t>(g.width, clip_right - left);
        const Colour colour = font.colour;
        const int64_t stride = target.Width();
        if (edges == TextEdges::Smooth) {
          for (int64_t r = r0; r < r1; ++r) {
            Colour* out = target.Row(static_cast<int>(top + r)) + left;
            const uint8_t* cover = g.coverage.data() + r * g.width;
            for (int64_t col = c0; col < c1; ++col) {
              if (cover[col]) out[col] = Blend(out[col], colour, cover[col]);
            }
          }
          return;
        }
        Colour* row = target.Row(static_cast<int>(top + r0));
        const Glyph::Run* run = g.runs.data() + g.row_start[r0];
        if (c0 == 0 && c1 == g.width) {  // the glyph's columns all show: its runs as they are
          for (int64_t r = r0; r < r1; ++r, row += stride) {
            for (const Glyph::Run* end = g.runs.data() + g.row_start[r + 1]; run != end; ++run) {
              FillRun(row + (left + run->first), run->count, colour);
            }
          }
          return;
        }
        for (int64_t r = r0; r < r1; ++r, row += stride) {
          for (const Glyph::Run* end = g.runs.data() + g.row_start[r + 1]; run != end; ++run) {
            const int64_t from = std::max<int64_t>(run->first, c0);
            const int64_t to = std::min<int64_t>(run->first + run->count, c1);
            FillRun(row + (left + from), to - from, colour);
          }
        }
      });
}

Rect TextInk(int x, int y, const Font& font, std::string_view utf8, TextEdges edges) {
  TextSystem& ts = TextSystem::Get();
  const int height = PixelHeight(font);
  Metrics m;
  if (height <= 0 || !ts.MetricsOf(font.face, height, m)) return {};
  int64_t l = INT32_MAX, t = INT32_MAX, r = INT32_MIN, b = INT32_MIN;
  PlaceGlyphs(ts, height, m, x, y, font, utf8, edges,
              [&](const Glyph& g, int64_t left, int64_t top) {
                if (g.width <= 0 || g.rows <= 0) return;
                l = std::min(l, left), t = std::min(t, top);
                r = std::max(r, left + g.width), b = std::max(b, top + g.rows);
              });
  if (l >= r || t >= b) return {};
  auto to_int = [](int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  return Rect{to_int(l), to_int(t), to_int(r), to_int(b)};
}

bool FontsAvailable() { return TextSystem::Get().Available(); }

}  // namespace v6

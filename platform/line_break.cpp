// Line breaking with the Japanese rules of which characters may start and end a line.
#include "platform/line_break.h"

#include <algorithm>
#include <optional>

#include "platform/font_utf8.h"
#include "platform/fonts.h"

namespace v6 {
namespace {

// Characters that never begin a line.
constexpr std::u32string_view kNoStart =
    U"、。，．,.・：；:;？！?!‼⁇⁈⁉"
    U"）］｝〕〉》」』】〙〗〟’”｠»)]}"
    U"ヽヾゝゞ々〻ーｰ゛゜ﾞﾟ"
    U"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶㇰㇱㇲㇳㇴㇵㇶㇷㇸㇹㇺㇻㇼㇽㇾㇿ"
    U"ｧｨｩｪｫｯｬｭｮ｡｣､･"
    U"…‥〜～゠–%％‰℃°′″";
// Characters that never end a line.
constexpr std::u32string_view kNoEnd = U"（［｛〔〈《「『【〘〖〝‘“｟«([{｢";

bool IsWordByte(char c) { return c != ' ' && static_cast<unsigned char>(c) < 0x80; }

// One piece that is never split unless it alone is too wide: an ASCII word or one other
// character, with the spaces that follow it.
struct Piece {
  size_t begin = 0, end = 0;     // bytes of the paragraph, spaces included
  size_t text_end = 0;           // where the spaces after it begin
  char32_t first = 0, last = 0;  // its first and last character
  int64_t text = 0, spaces = 0;  // advances of the piece and of its spaces (64ths)
};

std::vector<Piece> PiecesOf(std::string_view para, const Font& font) {
  std::vector<Piece> pieces;
  for (size_t i = 0; i < para.size();) {
    Piece p;
    p.begin = i;
    if (para[i] == ' ') {  // spaces at the start of the paragraph: a piece of their own
      p.first = p.last = U' ';
    } else if (IsWordByte(para[i])) {
      while (i < para.size() && IsWordByte(para[i])) ++i;
      p.first = static_cast<unsigned char>(para[p.begin]);
      p.last = static_cast<unsigned char>(para[i - 1]);
    } else {
      Utf8Reader reader(para.substr(i));
      const std::optional<char32_t> c = reader.Next();
      // A broken sequence is skipped by the reader: treat its bytes as one piece.
      size_t n = 1;
      while (i + n < para.size() && (static_cast<unsigned char>(para[i + n]) & 0xC0) == 0x80) {
        ++n;
      }
      i += n;
      p.first = p.last = c.value_or(U'?');
    }
    p.text_end = i;
    while (i < para.size() && para[i] == ' ') ++i;
    if (p.text_end == p.begin) p.text_end = i;  // the leading spaces are the text
    p.end = i;
    p.text = TextAdvance(font, para.substr(p.begin, p.text_end - p.begin));
    p.spaces = TextAdvance(font, para.substr(p.text_end, p.end - p.text_end));
    pieces.push_back(p);
  }
  return pieces;
}

// True when the line may break between pieces a and b.
bool BreakAllowed(const Piece& a, const Piece& b) {
  return MayEndLine(a.last) && MayStartLine(b.first);
}

// Breaks one piece that is too wide on its own line between its characters, from `from`.
// Returns the byte where the part that fits ends (at least one character).
size_t FitCharacters(std::string_view para, size_t from, size_t to, const Font& font, int width) {
  size_t fit = from;
  for (size_t i = from; i < to;) {
    size_t n = 1;
    while (i + n < to && (static_cast<unsigned char>(para[i + n]) & 0xC0) == 0x80) ++n;
    if (fit > from && MeasureText(font, para.substr(from, i + n - from)).width > width) break;
    i += n;
    fit = i;
  }
  return fit;
}

}  // namespace

bool MayStartLine(char32_t c) { return kNoStart.find(c) == std::u32string_view::npos; }
bool MayEndLine(char32_t c) { return kNoEnd.find(c) == std::u32string_view::npos; }

std::vector<std::string> BreakLines(std::string_view para, const Font& font, int width) {
  std::vector<std::string> lines;
  const std::vector<Piece> pieces = PiecesOf(para, font);
  // A line fits when its advances, rounded to pixels as MeasureText rounds them, do.
  auto fits = [width](int64_t advance) { return ((advance + 32) >> 6) <= width; };
  size_t start = 0;       // the first piece of the line being filled
  size_t start_byte = 0;  // where that line begins (inside a piece after a forced split)
  while (start < pieces.size()) {
    // As many whole pieces as fit, measured without the spaces after the last one.
    int64_t before = 0;
    size_t end = start;
    for (; end < pieces.size(); ++end) {
      const Piece& p = pieces[end];
      const int64_t text = (end == start && start_byte != p.begin)
                               ? TextAdvance(font, para.substr(start_byte, p.text_end - start_byte))
                               : p.text;
      if (!fits(before + text)) break;
      before += text + p.spaces;
    }
    if (end == pieces.size()) {
      lines.emplace_back(para.substr(start_byte, pieces.back().text_end - start_byte));
      break;
    }
    if (end == start) {  // not even the first piece fits: split it between characters
      const size_t fit = FitCharacters(para, start_byte, pieces[start].text_end, font, width);
      if (fit < pieces[start].text_end) {
        lines.emplace_back(para.substr(start_byte, fit - start_byte));
        start_byte = fit;
        continue;
      }
      end = start + 1;  // the piece ends here after all: break after it
    }
    // Move the break back until the rules allow it; with no allowed break on the line,
    // break where the width ends.
    size_t at = end;
    while (at > start + 1 && !BreakAllowed(pieces[at - 1], pieces[at])) --at;
    if (!BreakAllowed(pieces[at - 1], pieces[at])) at = end;
    lines.emplace_back(para.substr(start_byte, pieces[at - 1].text_end - start_byte));
    start = at;
    start_byte = pieces[at].begin;
  }
  if (lines.empty()) lines.emplace_back();
  return lines;
}

}  // namespace v6

// The game's faces found through fontconfig: "IPAPGothic" for the proportional face and
// "IPAGothic" for the fixed one, else any face with Japanese glyphs.
#include <fontconfig/fontconfig.h>

#include "platform/font_files.h"

namespace v6 {
namespace {

bool g_fontconfig = false;

// True when the font file that fontconfig matched has the family asked for.
bool HasFamily(FcPattern* font, const char* family) {
  FcChar8* name = nullptr;
  for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family)) == 0) return true;
  }
  return false;
}

bool CoversJapanese(FcPattern* font) {
  FcCharSet* charset = nullptr;
  return FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) == FcResultMatch &&
         FcCharSetHasChar(charset, 0x3042);  // hiragana "a"
}

bool FileOf(FcPattern* font, FontFile& out) {
  FcChar8* file = nullptr;
  if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) return false;
  int index = 0;
  FcPatternGetInteger(font, FC_INDEX, 0, &index);
  out.path = reinterpret_cast<const char*>(file);
  out.index = index;
  return true;
}

// The face of that family; else any face with Japanese glyphs; else nothing.
bool FindFace(FcConfig* config, const char* family, FontFile& out) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
  if (!pattern) return false;
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  bool found = false;
  if (match && HasFamily(match, family)) found = FileOf(match, out);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  if (found) return true;

  // Any face that has hiragana.
  FcPattern* japanese = FcPatternCreate();
  FcCharSet* wanted = FcCharSetCreate();
  FcCharSetAddChar(wanted, 0x3042);
  FcPatternAddCharSet(japanese, FC_CHARSET, wanted);
  FcPatternAddString(japanese, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcConfigSubstitute(config, japanese, FcMatchPattern);
  FcDefaultSubstitute(japanese);
  FcFontSet* sorted = FcFontSort(config, japanese, FcFalse, nullptr, &result);
  if (sorted) {
    for (int i = 0; i < sorted->nfont && !found; ++i) {
      if (CoversJapanese(sorted->fonts[i])) found = FileOf(sorted->fonts[i], out);
    }
    FcFontSetDestroy(sorted);
  }
  FcCharSetDestroy(wanted);
  FcPatternDestroy(japanese);
  return found;
}

}  // namespace

bool FindGameFace(GameFace which, FontFile& out) {
  if (!g_fontconfig) {
    if (!FcInit()) return false;
    g_fontconfig = true;
  }
  return FindFace(FcConfigGetCurrent(), which == GameFace::Fixed ? "IPAGothic" : "IPAPGothic", out);
}

void ReleaseFontLookup() {
  if (g_fontconfig) FcFini();  // gives back fontconfig's caches, so leak checkers stay quiet
  g_fontconfig = false;
}

}  // namespace v6

// The generated cg/ and dat/ folders: every file the game reads exists, loads through the
// game's own loaders with the sizes it expects, and the generator never touches records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "content/embedded.h"
#include "platform/image_io.h"
#include "platform/midi_player.h"
#include "platform/wave_file.h"
#include "tests/test_support.h"
#include "tools/content/generator.h"
#include "tools/content/loudness.h"
#include "tools/content/smf.h"

namespace {

namespace fs = std::filesystem;

const std::string kCg = std::string(V6_BUILD_DIR) + "/cg/";
const std::string kDat = std::string(V6_BUILD_DIR) + "/dat/";

// An enemy kind's sprite is twice its hit box; bosses 60, the gatling 40, items 20.
int ExpectedSide(int i) {
  static const std::map<int, int> kSides = {
      {3, 60},  {4, 60},  {5, 60},  {8, 60},  {13, 60}, {14, 60}, {32, 60}, {12, 40}, {11, 30},
      {19, 30}, {21, 30}, {25, 30}, {26, 30}, {27, 30}, {31, 30}, {33, 30}, {34, 30}};
  auto it = kSides.find(i);
  return it == kSides.end() ? 20 : it->second;
}

double LitShare(const v6::Bitmap& b, v6::Colour background) {
  int lit = 0;
  for (v6::Colour c : b.Pixels()) lit += c != background;
  return static_cast<double>(lit) / b.Pixels().size();
}

TEST(ContentFiles, SpritesHaveTheirSizesOnBlack) {
  std::vector<std::pair<std::string, int>> sprites;
  for (int i = 0; i <= 36; ++i)
    sprites.push_back({std::string("e") + std::to_string(i), ExpectedSide(i)});
  sprites.push_back({"ea", 20});
  std::set<std::vector<v6::Colour>> distinct;
  for (const auto& [name, side] : sprites) {
    SCOPED_TRACE(name);
    v6::ImageResult r = v6::LoadImageFile(kCg + name + ".bmp");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.bitmap.Width(), side);
    EXPECT_EQ(r.bitmap.Height(), side);
    // Black is the transparent background: the figure stands on it, bright.
    EXPECT_EQ(r.bitmap.Pixel(0, 0), 0u);
    double lit = LitShare(r.bitmap, 0);
    EXPECT_GT(lit, 0.12);
    EXPECT_LT(lit, 0.9);
    distinct.insert(r.bitmap.Pixels());
  }
  EXPECT_EQ(distinct.size(), sprites.size());
}

// The play sprite is ORed whole onto the field, so its background is black (and so is its
// bottom-left pixel, the automatic transparent colour); the cat panel shows the same cat on
// a background colour of its own.
TEST(ContentFiles, CatsFlyOnBlackAndSitOnTheirOwnColourInThePanel) {
  std::set<v6::Colour> backgrounds;
  std::set<std::vector<v6::Colour>> pictures;
  for (int cat = 0; cat < 9; ++cat) {
    std::string name = cat == 0 ? "my.bmp" : "my" + std::to_string(cat + 1) + ".bmp";
    SCOPED_TRACE(name);
    v6::ImageResult r = v6::LoadImageFile(kCg + name);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.bitmap.Width(), 30);
    ASSERT_EQ(r.bitmap.Height(), 30);
    v6::Picture pic{r.bitmap};
    pic.SetTransparentAuto();
    EXPECT_EQ(pic.TransparentColour(), 0u);
    EXPECT_EQ(r.bitmap.Pixel(0, 0), 0u);
    EXPECT_EQ(r.bitmap.Pixel(29, 0), 0u);
    EXPECT_GT(LitShare(r.bitmap, 0), 0.3);
    pictures.insert(r.bitmap.Pixels());

    v6::ImageResult layout = v6::DecodeBmp(v6::content::LayoutPicture("cat" + std::to_string(cat)));
    ASSERT_TRUE(layout.ok) << layout.error;
    const v6::Colour bg = layout.bitmap.Pixel(0, 29);
    EXPECT_NE(bg, 0u);
    EXPECT_EQ(layout.bitmap.Pixel(29, 0), bg);
    backgrounds.insert(bg);
    // The same cat: every lit pixel of the sprite is the panel picture's pixel.
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 30; ++x) {
        const v6::Colour v = r.bitmap.Pixel(x, y);
        if (v != 0) {
          ASSERT_EQ(layout.bitmap.Pixel(x, y), v) << x << "," << y;
        }
      }
    }
  }
  EXPECT_EQ(backgrounds.size(), 9u);
  EXPECT_EQ(pictures.size(), 9u);
}

TEST(ContentFiles, TitlePicturesAreJpegsOfTheirSize) {
  std::vector<std::pair<std::string, std::pair<int, int>>> jpegs;
  for (int i = 0; i <= 10; ++i) jpegs.push_back({std::to_string(i), {225, 298}});
  for (int i = 1; i <= 4; ++i) jpegs.push_back({std::string("r") + std::to_string(i), {154, 154}});
  for (const auto& [name, size] : jpegs) {
    SCOPED_TRACE(name);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(v6::ReadFile(kCg + name + ".jpg", bytes));
    ASSERT_GE(bytes.size(), 3u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);
    v6::ImageResult r = v6::DecodeJpeg(bytes);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.bitmap.Width(), size.first);
    EXPECT_EQ(r.bitmap.Height(), size.second);
    EXPECT_GT(LitShare(r.bitmap, 0), 0.2);
  }
}

TEST(ContentFiles, LayoutPicturesAreBuiltIn) {
  struct Case {
    std::string name;
    int width, height, bpp;
  };
  std::vector<Case> cases = {
      {"logo", 531, 161, 24}, {"cat_heading", 595, 38, 24}, {"cat_background", 563, 591, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    v6::ImageResult r = v6::DecodeBmp(v6::content::LayoutPicture(c.name));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.bitmap.Width(), c.width);
    EXPECT_EQ(r.bitmap.Height(), c.height);
    EXPECT_EQ(r.bits_per_pixel, c.bpp);
  }
  for (int n = 1; n <= 10; ++n) {
    SCOPED_TRACE(n);
    v6::ImageResult r = v6::DecodeBmp(v6::content::LayoutPicture("creature" + std::to_string(n)));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.bitmap.Width() == 20 || r.bitmap.Width() == 30 || r.bitmap.Width() == 60);
    EXPECT_EQ(r.bitmap.Width(), r.bitmap.Height());
  }
  EXPECT_TRUE(v6::content::LayoutPicture("creature11").empty());
  EXPECT_TRUE(v6::content::LayoutPicture("cat9").empty());
  EXPECT_TRUE(v6::content::LayoutPicture("text/story").empty());
}

// The logo sits straight on the title's black: nothing but black along its edges, and both
// the lettering and the caption under it centred across it.
TEST(ContentFiles, TheLogoGlowsOnBlackWithItsLinesCentred) {
  v6::ImageResult r = v6::DecodeBmp(v6::content::LayoutPicture("logo"));
  ASSERT_TRUE(r.ok) << r.error;
  const v6::Bitmap& logo = r.bitmap;
  int lit_edge = 0;
  for (int y = 0; y < logo.Height(); ++y) {
    for (int x = 0; x < logo.Width(); ++x) {
      const bool edge = x < 4 || y < 4 || x >= logo.Width() - 4 || y >= logo.Height() - 4;
      lit_edge += edge && logo.Pixel(x, y) != 0;
    }
  }
  EXPECT_EQ(lit_edge, 0);

  // The bright cores of the strokes, row band by row band: the letters, then the caption.
  struct Band {
    const char* what;
    int top, bottom;
  };
  for (const Band& band : {Band{"letters", 0, 130}, Band{"caption", 134, 161}}) {
    SCOPED_TRACE(band.what);
    int left = logo.Width(), right = -1;
    for (int y = band.top; y < band.bottom; ++y) {
      for (int x = 0; x < logo.Width(); ++x) {
        const v6::Colour c = logo.Pixel(x, y);
        if (std::max({v6::RedOf(c), v6::GreenOf(c), v6::BlueOf(c)}) < 200) continue;
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
    ASSERT_GE(right, left);
    EXPECT_NEAR((left + right) / 2.0, (logo.Width() - 1) / 2.0, 3.0);
  }
}

// Loudness of a wave: the sum of its squared samples.
double Energy(const v6::PcmWave& w) {
  double e = 0;
  for (int16_t s : w.samples) e += static_cast<double>(s) * s;
  return e;
}

TEST(ContentFiles, SoundsAreShortMonoPcm) {
  const char* names[] = {"1",    "2",    "3",    "start",  "sel",  "bluebom", "energy", "str",
                         "hp",   "up",   "ycat", "damage", "no",   "over",    "piano",  "bom",
                         "bom2", "bom3", "bom4", "bom5",   "bom6", "bom7"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(v6::ReadFile(kDat + name + ".wav", bytes));
    v6::PcmWave wave;
    v6::WaveFormat format;
    std::string error;
    ASSERT_TRUE(v6::DecodeWave(bytes, 22050, &wave, &error, &format)) << error;
    EXPECT_EQ(format.bits, 16);
    EXPECT_EQ(format.channels, 1);
    EXPECT_TRUE(format.rate == 22050 || format.rate == 44100);
    double seconds = static_cast<double>(wave.frames()) / 22050;
    EXPECT_GE(seconds, 0.1);
    EXPECT_LE(seconds, 1.5);
    EXPECT_GT(Energy(wave), 0);
  }
}

// A coarse picture of how a wave sounds: the strength of 16 pitches from 50 Hz to 8 kHz
// (a sixth of an octave wide each) in every 46 ms of it.
std::vector<double> SoundPicture(const v6::PcmWave& w, int rate) {
  constexpr int kFrame = 1024, kPitches = 16;
  std::vector<double> picture;
  for (int at = 0; at + kFrame <= w.frames(); at += kFrame) {
    for (int p = 0; p < kPitches; ++p) {
      const double hz = 50 * std::pow(160.0, p / (kPitches - 1.0));
      const double step = 2 * 3.14159265358979 * hz / rate;
      double re = 0, im = 0;
      for (int i = 0; i < kFrame; ++i) {
        const double s = w.samples[2 * size_t(at + i)];
        re += s * std::cos(step * i);
        im += s * std::sin(step * i);
      }
      picture.push_back(std::sqrt(std::hypot(re, im)));
    }
  }
  return picture;
}

// How alike two sounds are, 1 for the same picture up to loudness, 0 for nothing in common.
double Likeness(std::vector<double> a, std::vector<double> b) {
  a.resize(std::max(a.size(), b.size()));
  b.resize(a.size());
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < a.size(); ++i) ab += a[i] * b[i], aa += a[i] * a[i], bb += b[i] * b[i];
  return ab / std::sqrt(aa * bb);
}

TEST(ContentFiles, LevelUpBlastsGrowWithTheLvBonusAndEachSoundsItsOwn) {
  // The files in the order of the LV bonus that picks them: 0-3, 4-5, 6-7, 8-9, 10-11,
  // 12-19, 20 and more.
  const char* by_bonus[] = {"bom", "bom4", "bom3", "bom2", "bom5", "bom6", "bom7"};
  double previous = 0;
  std::vector<std::vector<double>> pictures;
  for (const char* name : by_bonus) {
    v6::PcmWave wave;
    std::string error;
    ASSERT_TRUE(v6::LoadWaveFile(kDat + name + ".wav", 22050, &wave, &error)) << error;
    EXPECT_GT(Energy(wave), previous * 1.15) << name;
    previous = Energy(wave);
    pictures.push_back(SoundPicture(wave, 22050));
  }
  // Any two blasts are told apart by ear: their pitches and timing differ, not only their
  // loudness and length.
  for (size_t i = 0; i < pictures.size(); ++i) {
    for (size_t j = i + 1; j < pictures.size(); ++j) {
      EXPECT_LT(Likeness(pictures[i], pictures[j]), 0.9) << by_bonus[i] << " and " << by_bonus[j];
    }
  }
}

const char* const kPieces[] = {"teon",    "cats",      "1",        "2",         "end",  "help",
                               "victory", "eyeslazer", "newpower", "trueearth", "hito", "hosi"};

TEST(ContentFiles, MusicParsesAndLastsLongEnough) {
  std::set<std::vector<int>> programs;
  for (const char* piece : kPieces) {
    SCOPED_TRACE(piece);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(v6::ReadFile(kDat + piece + ".mid", bytes));
    v6::gen::SmfInfo info = v6::gen::ReadSmf(bytes);
    ASSERT_TRUE(info.ok) << info.error;
    EXPECT_EQ(info.format, 1);
    EXPECT_GE(info.track_count, 4);
    EXPECT_EQ(info.unmatched_notes, 0);
    EXPECT_TRUE(info.uses_drum_channel || std::string(piece) == "hito");  // a song for one
    EXPECT_GE(info.seconds, 45.0);
    EXPECT_LE(info.seconds, 120.0);
    for (int64_t end : info.track_end_ticks) EXPECT_EQ(end, info.end_tick);
    EXPECT_EQ(v6::MeasureSmf(bytes), info.end_tick);
    programs.insert(info.programs);
  }
  EXPECT_EQ(programs.size(), std::size(kPieces));  // every piece has its own instruments
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Every piece plays to its end through the game's player, and all of them sound equally
// loud there, close to the effects that play over them.
TEST(ContentFiles, MusicPlaysToItsEndInFluidSynthAtOneLevelWithTheEffects) {
  std::string font = v6::FindGeneralMidiSoundFont();
  if (font.empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
  constexpr int kRate = 22050, kBlock = 2048;
  v6::MidiPlayer player(kRate);
  player.LoadSoundFontAsync(font);
  ASSERT_TRUE(player.WaitUntilReady());
  player.SmfSetDevice(v6::MidiPlayer::kDefaultDevice, 0);
  std::vector<float> block(2 * kBlock), piece_sound;
  std::map<std::string, double> music;
  for (const char* piece : kPieces) {
    SCOPED_TRACE(piece);
    ASSERT_EQ(player.SmfLoadFile(kDat + piece + ".mid", 0), 0);
    ASSERT_EQ(player.SmfPlay(0, 0, 0), 0);
    ASSERT_TRUE(player.WaitUntilRendered());
    int64_t frames = 0;
    double peak = 0;
    piece_sound.clear();
    // The player starts the piece inside its first rendered block.
    do {
      std::fill(block.begin(), block.end(), 0.0f);
      player.Render(block.data(), kBlock);
      for (float s : block) peak = std::max(peak, static_cast<double>(std::fabs(s)));
      piece_sound.insert(piece_sound.end(), block.begin(), block.end());
      frames += kBlock;
    } while (player.playing() && frames < int64_t{kRate} * 150);
    EXPECT_FALSE(player.playing()) << "still playing after 150 s";
    EXPECT_GE(static_cast<double>(frames) / kRate, 45.0);
    EXPECT_GT(peak, 0.01);
    v6::gen::Loudness level = v6::gen::MeasureLoudness(piece_sound, kRate);
    EXPECT_EQ(level.clipped, 0);
    music[piece] = level.gated;
  }
  std::vector<double> levels;
  for (const auto& [piece, db] : music) levels.push_back(db);
  const double music_level = Median(levels);
  for (const auto& [piece, db] : music) EXPECT_NEAR(db, music_level, 2.0) << piece;

  // The effects of a run, each over its whole length.
  std::vector<double> effects;
  for (const char* name :
       {"start", "bluebom", "energy", "str", "hp", "up", "ycat", "damage", "over", "piano", "bom",
        "bom2", "bom3", "bom4", "bom5", "bom6", "bom7"}) {
    v6::PcmWave wave;
    std::string error;
    ASSERT_TRUE(v6::LoadWaveFile(kDat + name + ".wav", kRate, &wave, &error)) << error;
    std::vector<float> stereo(wave.samples.begin(), wave.samples.end());
    for (float& s : stereo) s /= 32768;
    effects.push_back(v6::gen::MeasureLoudness(stereo, kRate).rms);
  }
  EXPECT_NEAR(music_level, Median(effects), 6.0);
}

TEST(ContentGenerator, IsDeterministicAndKeepsThePlayersRecords) {
  std::string a = v6test::TempDir("gen_a"), b = v6test::TempDir("gen_b");
  std::string content = std::string(V6_TEST_FIXTURES) + "/../../content";
  std::string error;
  ASSERT_TRUE(v6::gen::Generate({content, a, a + "/embed.cpp"}, error)) << error;

  // A fresh record file: 24 lines of zero records, and 255 lines of names.
  std::string my = v6test::ReadText(a + "/dat/my.dat");
  std::string names = v6test::ReadText(a + "/dat/name.dat");
  size_t lines = 0;
  for (size_t p = 0; (p = my.find("\r\n", p)) != std::string::npos; p += 2) ++lines;
  EXPECT_EQ(lines, 24u);
  EXPECT_EQ(my.find("\r\n\r\n") != std::string::npos, true);  // the empty name on line 3
  lines = 0;
  for (size_t p = 0; (p = names.find("\r\n", p)) != std::string::npos; p += 2) ++lines;
  EXPECT_EQ(lines, 255u);

  // A player's records survive another run byte for byte.
  const std::string played = "7\r\n3\r\nテオン\r\n12\r\n";
  v6test::WriteText(a + "/dat/my.dat", played);
  ASSERT_TRUE(v6::gen::Generate({content, a, a + "/embed.cpp"}, error)) << error;
  EXPECT_EQ(v6test::ReadText(a + "/dat/my.dat"), played);

  // Same sources, same bytes.
  ASSERT_TRUE(v6::gen::Generate({content, b, b + "/embed.cpp"}, error)) << error;
  size_t compared = 0;
  for (const char* folder : {"cg", "dat"}) {
    for (const auto& entry : fs::directory_iterator(fs::path(a) / folder)) {
      std::string name = entry.path().filename().string();
      if (name == "my.dat") continue;
      EXPECT_EQ(v6test::ReadText(entry.path().string()),
                v6test::ReadText((fs::path(b) / folder / name).string()))
          << folder << "/" << name;
      ++compared;
    }
  }
  EXPECT_EQ(compared, 62u + 22u + 12u + 1u);
  EXPECT_EQ(v6test::ReadText(a + "/embed.cpp"), v6test::ReadText(b + "/embed.cpp"));
}

}  // namespace

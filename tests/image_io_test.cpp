// Picture files: the encoders' output decodes to the same pixels, BMP files of every depth and
// row order decode exactly, and broken files give an error text instead of a crash.
#include "platform/image_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/wave_file.h"
#include "tests/test_support.h"

namespace v6 {
namespace {

using Bytes = std::vector<uint8_t>;

// Picture code is tested from both ends: encoded pictures are decoded again and compared, and BMP
// files assembled byte by byte are decoded against colours worked out separately here. MakeBmp and
// ExpectedAt both take their picture from IndexAt and kColours, so a change to the layout or the
// rounding in one must be matched in the other. The error tests mostly damage one detail of a good
// file and expect a failed result with a text. The last tests cover reading and writing whole
// files, including paths that are not plain files.
uint32_t Be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
// Only the low 16 bits are kept, low byte first: 0x1234 is stored as 34 12.
void Le16(Bytes& b, uint32_t v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
void Le32(Bytes& b, uint32_t v) {
  Le16(b, v & 0xFFFF);
  Le16(b, v >> 16);
}

// A picture with every pixel different from its neighbours, and a few exact colours.
Bitmap Sample(int w, int h) {
  Bitmap b(w, h);
  // Each channel steps by an odd number modulo 256, so neighbours differ sharply: (0, 0) is (0, 0,
  // 0) and (1, 0) is (37, 0, 11). Swapped channels, rows or columns therefore show up in a
  // comparison.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetPixel(x, y, Rgb(x * 37 % 256, y * 53 % 256, (x + y) * 11 % 256));
  return b;
}

// A smooth picture, which JPEG keeps well.
Bitmap Gradient(int w, int h) {
  Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, Rgb(x * 255 / w, y * 255 / h, 128));
  return b;
}

TEST(EncodePng, ChunksAreValidAndPixelsInflateBack) {
  const Bitmap pic = Sample(7, 5);
  const Bytes png = EncodePng(pic);
  ASSERT_GE(png.size(), 8u);
  const uint8_t kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  ASSERT_TRUE(std::equal(kSig, kSig + 8, png.begin()));

  std::vector<std::string> types;
  Bytes idat;
  size_t at = 8;
  // A chunk has 12 bytes besides its data: 4 of length, 4 of type and 4 of checksum. The check on
  // `len` comes before any use of it, so a wrong length ends the test instead of reading past the
  // buffer.
  while (at + 12 <= png.size()) {
    const uint32_t len = Be32(&png[at]);
    ASSERT_LE(at + 12 + len, png.size());
    const std::string type(png.begin() + at + 4, png.begin() + at + 8);
    // The checksum covers the type and the data but not the length, hence the start at `at + 4`
    // and the count 4 + len. The inner crc32 call with Z_NULL gives the starting value.
    uLong crc = crc32(crc32(0, Z_NULL, 0), &png[at + 4], 4 + len);
    EXPECT_EQ(Be32(&png[at + 8 + len]), crc) << "chunk " << type;
    if (type == "IHDR") {
      ASSERT_EQ(len, 13u);
      EXPECT_EQ(Be32(&png[at + 8]), 7u);
      EXPECT_EQ(Be32(&png[at + 12]), 5u);
      EXPECT_EQ(png[at + 16], 8);  // bit depth
      EXPECT_EQ(png[at + 17], 2);  // RGB
    }
    if (type == "IDAT") idat.insert(idat.end(), png.begin() + at + 8, png.begin() + at + 8 + len);
    types.push_back(type);
    at += 12 + len;
  }
  // Ending exactly at the size means that no stray bytes follow the last chunk.
  EXPECT_EQ(at, png.size());
  EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));

  // A row is one filter byte and 7 pixels of 3 bytes, 22 in all, so 5 rows make 110 bytes.
  const size_t row = 1 + 7 * 3;
  // The 16 spare bytes let slightly too much data still inflate, so that it is reported as a wrong
  // length and not as a full buffer.
  Bytes raw(row * 5 + 16);
  uLongf raw_len = raw.size();
  ASSERT_EQ(uncompress(raw.data(), &raw_len, idat.data(), idat.size()), Z_OK);
  ASSERT_EQ(raw_len, row * 5);
  for (int y = 0; y < 5; ++y) {
    // Filter 0 stores the bytes unchanged. With any other filter the pixels could not be compared
    // directly as below.
    ASSERT_EQ(raw[row * y], 0) << "filter byte of row " << y;
    for (int x = 0; x < 7; ++x) {
      const uint8_t* p = &raw[row * y + 1 + 3 * x];
      EXPECT_EQ(Rgb(p[0], p[1], p[2]), pic.Pixel(x, y)) << x << "," << y;
    }
  }
  EXPECT_EQ(EncodePng(pic), png) << "same picture, same bytes";
  EXPECT_TRUE(EncodePng(Bitmap()).empty());
}

TEST(EncodeBmp, BothDepthsDecodeToTheSamePixels) {
  struct Case {
    int width, height;
  };
  // The widths cover rows with and without padding: at 24 bits a row of 5 pixels has 15 bytes and
  // is padded to 16, while 8 pixels fill 24 exactly. The largest picture has 13 * 7 = 91 pixels,
  // so its colours always fit the 256 entries of the 8-bit form.
  for (const Case c : {Case{1, 1}, Case{5, 3}, Case{8, 2}, Case{13, 7}}) {
    const Bitmap pic = Sample(c.width, c.height);
    const ImageResult r24 = DecodeBmp(EncodeBmp24(pic));
    ASSERT_TRUE(r24.ok) << r24.error;
    EXPECT_EQ(r24.bits_per_pixel, 24);
    EXPECT_EQ(r24.bitmap, pic) << c.width << "x" << c.height;
    const ImageResult r8 = DecodeBmp(EncodeBmp8(pic));
    ASSERT_TRUE(r8.ok) << r8.error;
    EXPECT_EQ(r8.bits_per_pixel, 8);
    EXPECT_EQ(r8.bitmap, pic) << c.width << "x" << c.height;
  }
}

TEST(EncodeBmp, EightBitsRefuseMoreThan256Colours) {
  Bitmap pic(16, 17);
  // The green part keeps the last row distinct: i = 256 gives (0, 1, 0), while i = 0 gave (0, 0,
  // 0).
  for (int i = 0; i < 16 * 17; ++i) pic.SetPixel(i % 16, i / 16, Rgb(i % 256, i / 256, 0));
  EXPECT_TRUE(EncodeBmp8(pic).empty()) << "272 colours";
  for (int x = 0; x < 16; ++x) pic.SetPixel(x, 16, pic.Pixel(x, 0));  // now exactly 256
  const Bytes exactly256 = EncodeBmp8(pic);
  ASSERT_FALSE(exactly256.empty());
  EXPECT_EQ(DecodeBmp(exactly256).bitmap, pic);
}

TEST(EncodeJpeg, RoundTripStaysCloseAndIsRepeatable) {
  const Bitmap pic = Gradient(64, 48);
  const Bytes jpg = EncodeJpeg(pic, 95);
  ASSERT_FALSE(jpg.empty());
  EXPECT_EQ(EncodeJpeg(pic, 95), jpg);
  const ImageResult r = DecodeImage(jpg);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.bits_per_pixel, 24);
  ASSERT_EQ(r.bitmap.Width(), 64);
  ASSERT_EQ(r.bitmap.Height(), 48);
  // Holds the largest difference found in any single channel of any pixel; JPEG loses detail, so
  // equality cannot be asked for.
  int worst = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      const Colour a = pic.Pixel(x, y), b = r.bitmap.Pixel(x, y);
      worst = std::max({worst, std::abs(RedOf(a) - RedOf(b)), std::abs(GreenOf(a) - GreenOf(b)),
                        std::abs(BlueOf(a) - BlueOf(b))});
    }
  EXPECT_LE(worst, 12);
  // A lower quality gives a smaller file of the same picture.
  EXPECT_LT(EncodeJpeg(pic, 20).size(), jpg.size());
}

// ---- BMP files built byte by byte ----

// The colours of the sample BMP files; index i of a paletted file is kColours[i].
const Colour kColours[6] = {Rgb(0, 0, 0),     Rgb(255, 255, 255), Rgb(200, 16, 32),
                            Rgb(10, 220, 30), Rgb(5, 6, 240),     Rgb(128, 64, 192)};
constexpr int kW = 5, kH = 3;  // odd width: every depth needs row padding

int ColourCount(int bpp) { return bpp == 1 ? 2 : 6; }
// With six colours the three rows start at index 0, 2 and 4, so a picture decoded upside down does
// not match.
int IndexAt(int bpp, int x, int y) { return (x + 2 * y) % ColourCount(bpp); }

struct BmpSpec {
  int bpp;
  // Must stay false with the 12-byte header: MakeBmp would turn the rows round, but that header is
  // written without the negative height that announces it.
  bool top_down;
  uint32_t compression = 0;  // 3: bit fields
  int header_size = 40;      // 12: the old core header with 3-byte palette entries
};

// 16-bit pixels keep 5 bits of each channel (6 of green with bit fields: 5-6-5).
int Quantised(int v, int bits) {
  // The top bits are kept and spread over 0 to 255 again with rounding. For 200 at 5 bits: 200 >>
  // 3 is 25, and (25 * 255 + 15) / 31 gives 206.
  const int max = (1 << bits) - 1;
  return ((v >> (8 - bits)) * 255 + max / 2) / max;
}
// The colour (200, 16, 32) becomes 0xC884 as 5-6-5 and 0x6444 as 5-5-5, where the top bit stays 0.
uint32_t Pack16(Colour c, bool five_six_five) {
  if (five_six_five) return (RedOf(c) >> 3) << 11 | (GreenOf(c) >> 2) << 5 | BlueOf(c) >> 3;
  return (RedOf(c) >> 3) << 10 | (GreenOf(c) >> 3) << 5 | BlueOf(c) >> 3;
}

// The colour that pixel (x, y) of MakeBmp(s) decodes to.
Colour ExpectedAt(const BmpSpec& s, int x, int y) {
  const Colour c = kColours[IndexAt(s.bpp, x, y)];
  if (s.bpp != 16) return c;
  const int g = s.compression == 3 ? 6 : 5;
  return Rgb(Quantised(RedOf(c), 5), Quantised(GreenOf(c), g), Quantised(BlueOf(c), 5));
}

// A BMP file of the kW x kH sample picture: pixel (x, y) is kColours[IndexAt(bpp, x, y)].
Bytes MakeBmp(const BmpSpec& s) {
  const bool paletted = s.bpp <= 8;
  const bool core = s.header_size == 12;
  const int palette = paletted ? ColourCount(s.bpp) : 0;
  const int entry = core ? 3 : 4;
  const bool masks = s.compression == 3;
  // Rows are rounded up to whole groups of 32 bits. At 24 bits, (5 * 24 + 31) / 32 is 4, so 16
  // bytes hold the 15 of pixels; at 32 bits the 20 bytes fit with no padding.
  const size_t stride = (static_cast<size_t>(kW) * s.bpp + 31) / 32 * 4;
  // With a 40-byte header the three masks follow it and add 12 bytes. A longer header has room for
  // them inside, at the same file position 54, so they are written in the same way and only the
  // size differs.
  const uint32_t headers = 14 + s.header_size + (masks && s.header_size == 40 ? 12 : 0);
  const uint32_t offset = headers + palette * entry;
  Bytes b = {'B', 'M'};
  Le32(b, offset + static_cast<uint32_t>(stride * kH));
  Le32(b, 0);
  Le32(b, offset);
  Le32(b, s.header_size);
  if (core) {
    Le16(b, kW), Le16(b, kH), Le16(b, 1), Le16(b, s.bpp);
  } else {
    Le32(b, kW);
    // A negative height marks rows stored from the top down; -3 is written as 0xFFFFFFFD.
    Le32(b, static_cast<uint32_t>(s.top_down ? -kH : kH));
    Le16(b, 1);
    Le16(b, s.bpp);
    Le32(b, s.compression);
    Le32(b, static_cast<uint32_t>(stride * kH));
    Le32(b, 0), Le32(b, 0);
    Le32(b, palette);
    Le32(b, 0);
  }
  // 32 bits: an unusual channel order (red lowest) so that the masks must really be read.
  const uint32_t kMasks32[3] = {0x000000FF, 0x0000FF00, 0x00FF0000};
  const uint32_t kMasks16[3] = {0xF800, 0x07E0, 0x001F};
  if (masks) {
    for (uint32_t m : s.bpp == 16 ? kMasks16 : kMasks32) Le32(b, m);
  }
  // Fills the rest of a 124-byte header with zeros. For the shorter headers the size is already
  // right and nothing changes.
  b.resize(headers, 0);
  for (int i = 0; i < palette; ++i) {
    b.push_back(BlueOf(kColours[i]));
    b.push_back(GreenOf(kColours[i]));
    b.push_back(RedOf(kColours[i]));
    if (!core) b.push_back(0);
  }
  for (int row = 0; row < kH; ++row) {
    // File row 0 is the bottom row, y = 2, unless the file is top-down.
    const int y = s.top_down ? row : kH - 1 - row;
    Bytes line(stride, 0);
    for (int x = 0; x < kW; ++x) {
      const int i = IndexAt(s.bpp, x, y);
      const Colour c = kColours[i];
      switch (s.bpp) {
        case 1:
          // The leftmost pixel sits in the highest bit, so x = 0 is shifted by 7. The line starts
          // as zeros, which lets the pixels be merged in with |=.
          line[x / 8] |= i << (7 - x % 8);
          break;
        case 4:
          // Two pixels share a byte, the left one in the upper half.
          line[x / 2] |= i << (x % 2 ? 0 : 4);
          break;
        case 8:
          line[x] = i;
          break;
        case 16: {
          const uint32_t v = Pack16(c, masks);
          line[2 * x] = v & 0xFF, line[2 * x + 1] = v >> 8;
          break;
        }
        case 24:
          line[3 * x] = BlueOf(c), line[3 * x + 1] = GreenOf(c), line[3 * x + 2] = RedOf(c);
          break;
        case 32:
          if (masks) {
            line[4 * x] = RedOf(c), line[4 * x + 1] = GreenOf(c), line[4 * x + 2] = BlueOf(c);
          } else {
            line[4 * x] = BlueOf(c), line[4 * x + 1] = GreenOf(c), line[4 * x + 2] = RedOf(c);
          }
          line[4 * x + 3] = 0xAA;  // alpha or padding: ignored
          break;
      }
    }
    b.insert(b.end(), line.begin(), line.end());
  }
  return b;
}

TEST(DecodeBmp, EveryDepthAndRowOrder) {
  const BmpSpec cases[] = {
      {1, false},         {1, true},     {4, false},          {4, true},         {8, false},
      {8, true},          {24, false},   {24, true},          {32, false},       {32, true},
      {32, false, 3},     {32, true, 3}, {32, false, 3, 124},  // masks inside a V5 header
      {8, false, 0, 124}, {16, false},   {16, true, 3},       {8, false, 0, 12}, {24, false, 0, 12},
  };
  for (const BmpSpec& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bpp << " bpp, top_down " << c.top_down << ", compression "
                                    << c.compression << ", header " << c.header_size);
    // Going through DecodeImage also tests that the format is recognised from the bytes.
    const ImageResult r = DecodeImage(MakeBmp(c));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.bits_per_pixel, c.bpp);
    ASSERT_EQ(r.bitmap.Width(), kW);
    ASSERT_EQ(r.bitmap.Height(), kH);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        EXPECT_EQ(r.bitmap.Pixel(x, y), ExpectedAt(c, x, y)) << x << "," << y;
  }
}

// Changes the 32-bit field at `at` of a good 8-bit file.
Bytes Patched(size_t at, uint32_t value) {
  // Offsets used with this file: 10 is the start of the pixels, 14 the header size, 18 the width,
  // 22 the height, 28 the depth, 30 the compression and 46 the number of colours. The patch
  // overwrites four bytes, low byte first, and leaves the file's length as it was.
  Bytes b = MakeBmp({8, false});
  for (int i = 0; i < 4; ++i) b[at + i] = (value >> (8 * i)) & 0xFF;
  return b;
}

TEST(DecodeBmp, BrokenHeadersAreErrors) {
  const Bytes good = MakeBmp({8, false});
  struct Case {
    const char* what;
    Bytes bytes;
  };
  // In the good file the headers end at 54, the palette at 78 and the pixels at 102, so cuts at 30
  // and 60 fall in the header and the palette. The last byte is row padding, so even a file
  // lacking only that must be refused.
  const Case cases[] = {
      {"empty", {}},
      {"signature only", {'B', 'M'}},
      {"cut in the header", Bytes(good.begin(), good.begin() + 30)},
      {"cut in the palette", Bytes(good.begin(), good.begin() + 60)},
      {"cut in the pixels", Bytes(good.begin(), good.end() - 1)},
      {"zero width", Patched(18, 0)},
      {"zero height", Patched(22, 0)},
      {"huge width", Patched(18, 0x7FFFFFFF)},
      {"most negative height", Patched(22, 0x80000000)},
      {"huge both",
       [] {
         // This asks for 400 million pixels, although the file holds only a few bytes of them, so
         // the size has to be refused from the header.
         Bytes b = Patched(18, 20000);
         for (int i = 0; i < 4; ++i) b[22 + i] = (20000 >> (8 * i)) & 0xFF;
         return b;
       }()},
      {"offset past the end", Patched(10, 0xFFFFFFF0)},
      {"offset inside the header", Patched(10, 20)},
      {"header size absurd", Patched(14, 0xFFFFFFFF)},
      {"too many colours declared", Patched(46, 300)},
      {"RLE compression", Patched(30, 1)},
      {"unknown compression", Patched(30, 77)},
      {"depth 7",
       [] {
         Bytes b = MakeBmp({8, false});
         b[28] = 7;
         return b;
       }()},
  };
  for (const Case& c : cases) {
    const ImageResult r = DecodeBmp(c.bytes);
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_FALSE(r.error.empty()) << c.what;
    EXPECT_TRUE(r.bitmap.Empty()) << c.what;
  }
}

TEST(DecodeBmp, PaletteShorterThanDeclaredIsAnError) {
  // Declares 6 colours but the pixels start after 4 of them.
  Bytes b = MakeBmp({8, false});
  // The pixels now start at 70, where six entries of 4 bytes would need them to start at 78.
  const uint32_t offset = 14 + 40 + 4 * 4;
  for (int i = 0; i < 4; ++i) b[10 + i] = (offset >> (8 * i)) & 0xFF;
  const ImageResult r = DecodeBmp(b);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("palette"), std::string::npos) << r.error;
}

TEST(DecodeImage, FixtureFilesThatAreBrokenGiveErrors) {
  const char* files[] = {"truncated.bmp", "garbage.bmp", "truncated.jpg", "garbage.jpg",
                         "not_a_picture.txt"};
  for (const char* name : files) {
    const ImageResult r = LoadImageFile(v6test::FixturePath(std::string("images/") + name));
    EXPECT_FALSE(r.ok) << name;
    // The decoders see only bytes, so the name in the text has to come from the loading step.
    EXPECT_NE(r.error.find(name), std::string::npos) << "the error names the file: " << r.error;
  }
  const ImageResult missing = LoadImageFile(v6test::FixturePath("images/no_such_file.bmp"));
  EXPECT_FALSE(missing.ok);
  EXPECT_NE(missing.error.find("no_such_file.bmp"), std::string::npos) << missing.error;
}

TEST(DecodeImage, FixtureFilesThatAreGoodLoad) {
  struct Case {
    const char* name;
    int width, height, bpp;
    Colour centre;  // the pixel at (width / 2, height / 2), within `tolerance` per channel
    int tolerance;
  };
  const Case cases[] = {
      {"good.bmp", 5, 3, 8, Rgb(5, 6, 240), 0},               // index 4 of the palette
      {"good.jpg", 64, 48, 24, Rgb(125, 0, 130), 12},         // red to blue, top to bottom
      {"grey.jpg", 16, 8, 24, Rgb(110, 110, 110), 12},        // one-channel JPEG
      {"progressive.jpg", 40, 30, 24, Rgb(128, 191, 0), 12},  // yellow to green
      {"cmyk.jpg", 8, 8, 24, Rgb(220, 30, 40), 12},           // four-channel JPEG
  };
  for (const Case& c : cases) {
    const ImageResult r = LoadImageFile(v6test::FixturePath(std::string("images/") + c.name));
    ASSERT_TRUE(r.ok) << c.name << ": " << r.error;
    EXPECT_EQ(r.bitmap.Width(), c.width) << c.name;
    EXPECT_EQ(r.bitmap.Height(), c.height) << c.name;
    EXPECT_EQ(r.bits_per_pixel, c.bpp) << c.name;
    // Integer division picks the centre: a 5 x 3 picture is tested at (2, 1).
    const Colour p = r.bitmap.Pixel(c.width / 2, c.height / 2);
    EXPECT_NEAR(RedOf(p), RedOf(c.centre), c.tolerance) << c.name;
    EXPECT_NEAR(GreenOf(p), GreenOf(c.centre), c.tolerance) << c.name;
    EXPECT_NEAR(BlueOf(p), BlueOf(c.centre), c.tolerance) << c.name;
  }
}

TEST(DecodeJpeg, CutAnywhereIsAnErrorNotACrash) {
  // Among the cuts below, length 2 leaves only the start marker, and size - 2 removes only the end
  // marker. The latter shows that a picture without its proper end also counts as broken.
  const Bytes jpg = EncodeJpeg(Gradient(32, 32), 80);
  ASSERT_FALSE(jpg.empty());
  for (size_t len :
       {size_t{0}, size_t{2}, size_t{3}, size_t{20}, size_t{200}, jpg.size() / 2, jpg.size() - 2}) {
    const ImageResult r = DecodeJpeg(std::span<const uint8_t>(jpg.data(), len));
    EXPECT_FALSE(r.ok) << "length " << len;
    EXPECT_FALSE(r.error.empty()) << "length " << len;
  }
}

TEST(DecodeJpeg, AbsurdSizesAreRefusedBeforeDecoding) {
  const Bytes good = EncodeJpeg(Gradient(16, 16), 80);
  // The frame header (FF C0) holds the height and width after its length and precision.
  size_t sof = 2;
  while (sof + 9 < good.size() && !(good[sof] == 0xFF && good[sof + 1] == 0xC0)) ++sof;
  // If the search found no frame header, it stopped with sof + 9 at the size and this fails before
  // anything is patched. It also guarantees that the bytes up to sof + 8 exist.
  ASSERT_LT(sof + 9, good.size());
  struct Case {
    int height, width;
  };
  // The sizes cover both sides at the maximum, one long side with few pixels (960,000), two
  // moderate sides with 64 million together, and a zero on either side.
  for (const Case c :
       {Case{65535, 65535}, Case{16, 60000}, Case{8000, 8000}, Case{0, 16}, Case{16, 0}}) {
    Bytes b = good;
    // Height comes before width, each with the high byte first: 60000 is stored as EA 60.
    b[sof + 5] = c.height >> 8, b[sof + 6] = c.height & 0xFF;
    b[sof + 7] = c.width >> 8, b[sof + 8] = c.width & 0xFF;
    const ImageResult r = DecodeJpeg(b);
    EXPECT_FALSE(r.ok) << c.width << "x" << c.height;
    EXPECT_FALSE(r.error.empty()) << c.width << "x" << c.height;
  }
}

TEST(Files, WriteThenReadGivesTheSameBytes) {
  const std::string dir = v6test::TempDir("image_io");
  const Bytes data = EncodeBmp24(Sample(3, 3));
  ASSERT_TRUE(WriteFile(dir + "/a.bmp", data));
  Bytes back;
  std::string error;
  ASSERT_TRUE(ReadFile(dir + "/a.bmp", back, &error)) << error;
  EXPECT_EQ(back, data);
  EXPECT_FALSE(ReadFile(dir + "/missing.bmp", back, &error));
  // `back` still held the picture from the read before, so this shows that a failed read empties
  // its output.
  EXPECT_TRUE(back.empty());
  EXPECT_NE(error.find("missing.bmp"), std::string::npos) << error;
  // Missing folders are not created by WriteFile; it reports failure.
  EXPECT_FALSE(WriteFile(dir + "/no/such/folder/a.bmp", data));
}

TEST(Files, OnlyPlainFilesAreRead) {
  // A pipe with no writer would hold the reader for ever, /dev/zero would never end; both
  // readers of media files answer at once instead.
  struct Case {
    const char* what;
    void (*make)(const std::string& path);
  };
  const Case cases[] = {
      {"a pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
      {"a link to /dev/zero",
       [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); }},
      {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); }},
  };
  for (const Case& c : cases) {
    const std::string path = v6test::TempDir("plain") + "/r1.jpg";
    c.make(path);
    Bytes bytes;
    std::string error;
    EXPECT_FALSE(ReadFile(path, bytes, &error)) << c.what;
    // The reason is checked too, because a path that was never created would also fail to read and
    // would hide a broken `make` step.
    EXPECT_NE(error.find("not a plain file"), std::string::npos) << c.what << ": " << error;
    EXPECT_FALSE(LoadImageFile(path).ok) << c.what;
    EXPECT_FALSE(ReadSoundFile(path, &bytes)) << c.what;
    EXPECT_TRUE(bytes.empty()) << c.what;
  }
}

}  // namespace
}  // namespace v6

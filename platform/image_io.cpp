// Picture files: BMP and JPEG decoding for the sprites and title pictures, and the PNG, JPEG
// and BMP encoders used by the content generator and the screenshot command.
#include "platform/image_io.h"

#include <zlib.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unordered_map>

#include "platform/byte_order.h"
#include "platform/image_limits.h"
#include "platform/os.h"
#include "platform/outside_file.h"

namespace v6 {
namespace {

// Appends one PNG chunk: length, type, data, CRC of type and data.
void PutPngChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
  // The length field counts the data only, not the four type bytes, while the CRC below covers
  // both.
  AppendBe32(out, static_cast<uint32_t>(data.size()));
  // Kept as an offset, not a pointer, because the two inserts may move the vector's storage.
  size_t type_at = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, out.data() + type_at, static_cast<uInt>(4 + data.size()));
  AppendBe32(out, static_cast<uint32_t>(crc));
}

// The BITMAPFILEHEADER and a BITMAPINFOHEADER for a bottom-up BI_RGB bitmap.
void PutBmpHeaders(std::vector<uint8_t>& out, int width, int height, int bpp,
                   uint32_t palette_entries, uint32_t image_bytes) {
  // Two fixed headers and four bytes a palette entry: 54 without a palette, 1078 with 256 entries.
  // The caller must append exactly that palette and then image_bytes of padded rows, or the offset
  // and the file size written here are wrong.
  const uint32_t offset = 14 + 40 + palette_entries * 4;
  out.push_back('B');
  out.push_back('M');
  AppendLe32(out, offset + image_bytes);
  AppendLe32(out, 0);
  AppendLe32(out, offset);
  AppendLe32(out, 40);
  AppendLe32(out, static_cast<uint32_t>(width));
  // A positive height declares the bottom row first, which is why both BMP encoders walk y
  // downwards.
  AppendLe32(out, static_cast<uint32_t>(height));
  AppendLe16(out, 1);
  AppendLe16(out, static_cast<uint32_t>(bpp));
  AppendLe32(out, 0);  // BI_RGB
  AppendLe32(out, image_bytes);
  AppendLe32(out, 3780);  // 96 pixels an inch, in pixels a metre
  AppendLe32(out, 3780);
  AppendLe32(out, palette_entries);
  AppendLe32(out, 0);
}

// The result keeps ok false and an empty bitmap, so a caller has only ok to test before it uses
// the text.
ImageResult Fail(std::string text) {
  ImageResult r;
  r.error = std::move(text);
  return r;
}

// One colour channel of a bit-field pixel, scaled to 0..255.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;  // mask >> shift

  // An empty mask must leave early: the loop looks for the lowest set bit and would never find
  // one. With max left at 0, Of then gives 0 for every pixel.
  explicit Channel(uint32_t m) : mask(m) {
    if (mask == 0) return;
    while (((mask >> shift) & 1) == 0) ++shift;
    max = mask >> shift;
  }
  // Scales with rounding to nearest, so the top value reaches 255. For mask 0x7C00 max is 31: a
  // field of 16 gives (16 * 255 + 15) / 31 = 132, and 31 gives 255. The product is 64 bits wide
  // because a mask may cover all 32 bits.
  int Of(uint32_t pixel) const {
    if (max == 0) return 0;
    uint64_t v = (pixel & mask) >> shift;
    return static_cast<int>((v * 255 + max / 2) / max);
  }
};

// True when the set bits form one unbroken run, which Channel relies on to scale by mask >> shift.
// 0x7C00 shifts down to 31, and 31 & 32 is 0; 5 is refused, as 5 & 6 is 4. A zero mask passes and
// means a channel that is absent.
bool ContiguousMask(uint32_t mask) {
  if (mask == 0) return true;
  while ((mask & 1) == 0) mask >>= 1;
  return (mask & (mask + 1)) == 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Encoders

std::vector<uint8_t> EncodePng(const Bitmap& bmp) { return EncodePngWithAlpha(bmp, {}); }

// Builds all rows in memory, compresses them in one call and wraps the result in a single IDAT
// chunk. An empty bitmap, an alpha span of the wrong size or a failed compression gives an empty
// vector; an empty alpha span selects plain RGB.
std::vector<uint8_t> EncodePngWithAlpha(const Bitmap& bmp, std::span<const uint8_t> alpha) {
  std::vector<uint8_t> out;
  if (bmp.Empty()) return out;
  const int w = bmp.Width(), h = bmp.Height();
  const bool rgba = !alpha.empty();
  if (rgba && alpha.size() != static_cast<size_t>(w) * h) return out;

  // Each row: the filter byte (0, none) then R, G, B (and A) per pixel.
  const size_t channels = rgba ? 4 : 3;
  const size_t row_bytes = 1 + static_cast<size_t>(w) * channels;
  std::vector<uint8_t> raw(row_bytes * h);
  for (int y = 0; y < h; ++y) {
    uint8_t* p = raw.data() + row_bytes * y;
    *p++ = 0;
    const Colour* row = bmp.Row(y);
    for (int x = 0; x < w; ++x) {
      *p++ = RedOf(row[x]);
      *p++ = GreenOf(row[x]);
      *p++ = BlueOf(row[x]);
      if (rgba) *p++ = alpha[static_cast<size_t>(y) * w + x];
    }
  }
  // compressBound is the worst case for this input, so the output buffer cannot be too small.
  // compress2 takes packed_size as the room available and overwrites it with the bytes used, hence
  // the resize afterwards.
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packed_size);
  if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), 6) !=
      Z_OK) {
    // Nothing has been put into out yet, so this is the empty failure result.
    return out;
  }
  packed.resize(packed_size);

  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  out.assign(std::begin(kSignature), std::end(kSignature));
  std::vector<uint8_t> ihdr;
  AppendBe32(ihdr, static_cast<uint32_t>(w));
  AppendBe32(ihdr, static_cast<uint32_t>(h));
  ihdr.push_back(8);             // bits per channel
  ihdr.push_back(rgba ? 6 : 2);  // colour type: RGB with or without alpha
  ihdr.push_back(0);             // deflate
  ihdr.push_back(0);             // adaptive filtering
  ihdr.push_back(0);             // no interlace
  PutPngChunk(out, "IHDR", ihdr);
  PutPngChunk(out, "IDAT", packed);
  PutPngChunk(out, "IEND", {});
  return out;
}

// Writes three bytes a pixel without a palette, in the blue, green, red order BMP uses. An empty
// bitmap gives an empty vector.
std::vector<uint8_t> EncodeBmp24(const Bitmap& bmp) {
  std::vector<uint8_t> out;
  if (bmp.Empty()) return out;
  const int w = bmp.Width(), h = bmp.Height();
  // BMP rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and a stride of 16.
  const size_t stride = (static_cast<size_t>(w) * 3 + 3) & ~size_t{3};
  out.reserve(54 + stride * h);
  PutBmpHeaders(out, w, h, 24, 0, static_cast<uint32_t>(stride * h));
  for (int y = h - 1; y >= 0; --y) {
    const Colour* row = bmp.Row(y);
    size_t start = out.size();
    for (int x = 0; x < w; ++x) {
      out.push_back(BlueOf(row[x]));
      out.push_back(GreenOf(row[x]));
      out.push_back(RedOf(row[x]));
    }
    // Fills the row with zeros up to its stride; without this, every later row would start at the
    // wrong byte.
    out.resize(start + stride, 0);
  }
  return out;
}

// Two passes over the pixels: the first collects the palette, the second writes each pixel's index
// in it. Headers come in between because their offset depends on the palette's final size.
std::vector<uint8_t> EncodeBmp8(const Bitmap& bmp) {
  std::vector<uint8_t> out;
  if (bmp.Empty()) return out;
  const int w = bmp.Width(), h = bmp.Height();
  // The palette lists the colours in the order they first appear, top row first, so the
  // same picture always gives the same file.
  std::vector<Colour> palette;
  std::unordered_map<Colour, uint8_t> index;
  for (Colour c : bmp.Pixels()) {
    // Only the low 24 bits count as the colour, so pixels that differ above them share an entry.
    // The lookup while writing rows must mask the same way, or it would miss and insert index 0.
    c &= 0xFFFFFF;
    if (index.count(c)) continue;
    // Reached only for a colour not yet listed, so exactly 256 colours pass and the 257th gives
    // the empty result.
    if (palette.size() == 256) return out;
    index.emplace(c, static_cast<uint8_t>(palette.size()));
    palette.push_back(c);
  }
  const size_t stride = (static_cast<size_t>(w) + 3) & ~size_t{3};
  out.reserve(54 + palette.size() * 4 + stride * h);
  PutBmpHeaders(out, w, h, 8, static_cast<uint32_t>(palette.size()),
                static_cast<uint32_t>(stride * h));
  for (Colour c : palette) {
    out.push_back(BlueOf(c));
    out.push_back(GreenOf(c));
    out.push_back(RedOf(c));
    out.push_back(0);
  }
  for (int y = h - 1; y >= 0; --y) {
    const Colour* row = bmp.Row(y);
    size_t start = out.size();
    for (int x = 0; x < w; ++x) out.push_back(index[row[x] & 0xFFFFFF]);
    out.resize(start + stride, 0);
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// BMP decoding

ImageResult DecodeBmp(std::span<const uint8_t> bytes) {
  // Every size and offset from the file is checked against the span before the bytes it leads to
  // are read, and the bitmap is allocated only after the last check. Keep that order when adding a
  // format.
  const size_t size = bytes.size();
  const uint8_t* d = bytes.data();
  if (size < 2 || d[0] != 'B' || d[1] != 'M') return Fail("not a BMP file (no BM signature)");
  // 26 bytes cover the file header and the smallest info header, enough for the reads of both
  // branches' common fields and the whole core header.
  if (size < 14 + 12) return Fail("BMP file is truncated (header incomplete)");
  const uint32_t offset = Le32(d + 10);
  const uint32_t header_size = Le32(d + 14);

  int64_t width = 0, height = 0;
  uint32_t planes = 0, bpp = 0, compression = 0, colours_used = 0;
  size_t palette_entry = 4;
  if (header_size == 12) {  // the old OS/2 core header
    // Read as signed 16-bit values, so a stored width of 0xFFFF becomes -1 and is refused below.
    width = static_cast<int16_t>(Le16(d + 18));
    height = static_cast<int16_t>(Le16(d + 20));
    planes = Le16(d + 22);
    bpp = Le16(d + 24);
    palette_entry = 3;
  } else if (header_size >= 40 && header_size <= 1024) {
    // From here at least 54 bytes exist, which covers the fixed-position fields up to colours_used
    // at 46.
    if (size < 14 + static_cast<size_t>(header_size)) {
      return Fail("BMP file is truncated (header incomplete)");
    }
    width = static_cast<int32_t>(Le32(d + 18));
    height = static_cast<int32_t>(Le32(d + 22));
    planes = Le16(d + 26);
    bpp = Le16(d + 28);
    compression = Le32(d + 30);
    colours_used = Le32(d + 46);
  } else {
    return Fail("BMP file has an unsupported header size of " + std::to_string(header_size));
  }

  const bool top_down = height < 0;
  // The sizes are 64-bit, so even the most negative 32-bit height can be negated.
  if (top_down) height = -height;
  if (width <= 0 || height <= 0) return Fail("BMP file has a zero or negative size");
  // The sides are tested before the product. 8192 x 512 is exactly the pixel limit and passes;
  // 8192 x 513 does not.
  if (width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxImagePixels) {
    return Fail("BMP file is too large (" + std::to_string(width) + " x " + std::to_string(height) +
                ")");
  }
  if (planes != 1) return Fail("BMP file has a plane count other than 1");
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
    return Fail("BMP file has an unsupported depth of " + std::to_string(bpp) + " bits");
  }

  // Colour masks for 16 and 32 bits: BI_BITFIELDS gives them after the 40-byte header (or
  // inside a larger header); BI_RGB means 5-5-5 and 8-8-8.
  uint32_t masks[3] = {0, 0, 0};
  const size_t header_end = 14 + static_cast<size_t>(header_size);
  size_t palette_at = header_end;
  if (compression == 3 || compression == 6) {  // BI_BITFIELDS, BI_ALPHABITFIELDS
    if (bpp != 16 && bpp != 32) return Fail("BMP bit fields need 16 or 32 bits per pixel");
    size_t at = 14 + 40;
    // After a 40-byte header the masks are extra bytes, three or four of them, and move the
    // earliest place for pixel data. In a larger header they sit at the same offset 54 but inside
    // it, so palette_at stays.
    if (header_size == 40) palette_at = at + (compression == 6 ? 16 : 12);
    if (at + 12 > size) return Fail("BMP file is truncated (colour masks missing)");
    for (int i = 0; i < 3; ++i) masks[i] = Le32(d + at + 4 * i);
    for (uint32_t m : masks) {
      if (!ContiguousMask(m)) return Fail("BMP file has broken colour masks");
    }
  } else if (compression == 0) {
    if (bpp == 16) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    if (bpp == 32) masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;
  } else if (compression == 1 || compression == 2) {
    return Fail("run-length compressed BMP files are not supported");
  } else {
    return Fail("BMP file uses an unsupported compression (" + std::to_string(compression) + ")");
  }

  // The palette lies between the headers and the pixels.
  std::vector<Colour> palette;
  if (bpp <= 8) {
    const uint32_t most = 1u << bpp;
    if (colours_used > most) return Fail("BMP file declares more colours than its depth allows");
    // A count of zero stands for the full palette of the depth, 256 entries at 8 bits.
    const uint32_t wanted = colours_used ? colours_used : most;
    if (offset < palette_at) return Fail("BMP pixel data overlaps the header");
    // The subtraction cannot wrap: offset was just compared with palette_at, and the header checks
    // ensure size reaches it too. With offset 1078 and palette_at 54, the room is 1024 / 4 = 256
    // entries.
    const size_t room = (std::min<size_t>(offset, size) - palette_at) / palette_entry;
    // A declared count must fit in full; an undeclared one settles for the entries that fit.
    if (room < wanted && colours_used != 0) return Fail("BMP palette is too short");
    const size_t count = std::min<size_t>(room, wanted);
    if (count == 0) return Fail("BMP palette is missing");
    palette.resize(count);
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* p = d + palette_at + i * palette_entry;
      palette[i] = Rgb(p[2], p[1], p[0]);
    }
  }

  // Rounds the row's bits up to whole 32-bit words: 33 pixels at 1 bit make 64 / 32 = 2 words, 8
  // bytes.
  const size_t stride = ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;
  const size_t image_bytes = stride * static_cast<size_t>(height);
  // Must come before the next test, where size - offset would wrap for an offset past the end.
  if (offset >= size || offset < palette_at) {
    return Fail("BMP pixel data offset lies outside the file");
  }
  if (image_bytes > size - offset) {
    return Fail("BMP file is truncated (pixel data incomplete)");
  }

  ImageResult r;
  r.bits_per_pixel = static_cast<int>(bpp);
  r.bitmap.Resize(static_cast<int>(width), static_cast<int>(height));
  const Channel red(masks[0]), green(masks[1]), blue(masks[2]);
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  for (int row = 0; row < h; ++row) {
    const uint8_t* src = d + offset + stride * row;
    // Bitmap rows run from the top, so a bottom-up file's first row goes to h - 1.
    Colour* dst = r.bitmap.Row(top_down ? row : h - 1 - row);
    switch (bpp) {
      case 1:
      case 4:
      case 8: {
        const int per_byte = 8 / bpp;
        const uint32_t mask = (1u << bpp) - 1;
        for (int x = 0; x < w; ++x) {
          // The leftmost pixel is in the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1 by
          // 0.
          const int shift = 8 - bpp * (x % per_byte + 1);
          const uint32_t i = (src[x / per_byte] >> shift) & mask;
          // A palette may be shorter than the depth allows, so an index past its end becomes
          // colour 0 instead of a read outside it.
          dst[x] = i < palette.size() ? palette[i] : 0;
        }
        break;
      }
      case 16:
        for (int x = 0; x < w; ++x) {
          const uint32_t v = Le16(src + 2 * x);
          dst[x] = Rgb(red.Of(v), green.Of(v), blue.Of(v));
        }
        break;
      case 24:
        for (int x = 0; x < w; ++x) dst[x] = Rgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
        break;
      case 32:
        for (int x = 0; x < w; ++x) {
          const uint32_t v = Le32(src + 4 * x);
          dst[x] = Rgb(red.Of(v), green.Of(v), blue.Of(v));
        }
        break;
    }
  }
  r.ok = true;
  return r;
}

// ---------------------------------------------------------------------------------------------
// Any picture

ImageResult DecodeImage(std::span<const uint8_t> bytes) {
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return DecodeBmp(bytes);
  if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
    return DecodeJpeg(bytes);
  }
  if (bytes.empty()) return Fail("the picture file is empty");
  return Fail("unknown picture format (neither BMP nor JPEG)");
}

// Decoding errors get the path put in front; a reading error is passed on as ReadFile worded it.
ImageResult LoadImageFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ReadFile(path, bytes, &error)) return Fail(error);
  ImageResult r = DecodeImage(bytes);
  if (!r.ok) r.error = path + ": " + r.error;
  return r;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& out, std::string* error) {
  return ReadOutsideFile(path, kMaxPictureFileBytes, out, error);
}

// A failure part way can leave an incomplete file behind, since the target is written directly.
bool WriteFile(const std::string& path, std::span<const uint8_t> bytes) {
  std::FILE* f = OpenCFile(path, "wb");
  if (!f) return false;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose flushes buffered bytes and may fail then, so its result counts. It stands first in the
  // expression so that the file is closed even after a short write.
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}

}  // namespace v6

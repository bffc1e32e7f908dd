// Reading pictures from BMP and JPEG files and writing PNG and JPEG files. Broken or
// truncated input is an error result with a readable text, never a crash.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/bitmap.h"

namespace v6 {

struct ImageResult {
  bool ok = false;
  std::string error;  // why it failed, for the player's message box
  Bitmap bitmap;
  int bits_per_pixel = 0;  // of the file, as loaded (24 for JPEG)
};

// BMP: 1, 4, 8, 24 and 32 bits per pixel, uncompressed, bottom-up and top-down.
ImageResult DecodeBmp(std::span<const uint8_t> bytes);
// JPEG through libjpeg (baseline and progressive, grey or colour).
ImageResult DecodeJpeg(std::span<const uint8_t> bytes);
// Chooses the decoder by the file's first bytes.
ImageResult DecodeImage(std::span<const uint8_t> bytes);
ImageResult LoadImageFile(const std::string& path);

// Encoders used by the content generator and the screenshot command.
std::vector<uint8_t> EncodePng(const Bitmap& bmp);
// With an alpha channel, one byte per pixel in rows (255 opaque); empty when the sizes differ.
std::vector<uint8_t> EncodePngWithAlpha(const Bitmap& bmp, std::span<const uint8_t> alpha);
std::vector<uint8_t> EncodeJpeg(const Bitmap& bmp, int quality);
std::vector<uint8_t> EncodeBmp24(const Bitmap& bmp);
// An 8-bit palette BMP (up to 256 distinct colours; more are an error result: empty).
std::vector<uint8_t> EncodeBmp8(const Bitmap& bmp);

// Whole-file helpers; false/empty on any error. Only plain files are read (a pipe or a
// device in place of a picture would hold the game).
bool ReadFile(const std::string& path, std::vector<uint8_t>& out, std::string* error = nullptr);
bool WriteFile(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace v6

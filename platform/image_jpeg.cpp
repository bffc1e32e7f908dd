// JPEG reading and writing through libjpeg. libjpeg reports errors by calling a handler
// that must not return; ours jumps back with the message so that no bad file ends the game.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// libjpeg's header needs FILE and size_t declared before it.
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "platform/image_io.h"
#include "platform/image_limits.h"

namespace v6 {
namespace {

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void OnError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// Warnings are silent, except the end of the data arriving too early: libjpeg would fill
// the rest with grey, but a truncated title picture is a broken file.
void OnMessage(j_common_ptr cinfo, int level) {
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::snprintf(err->message, sizeof err->message, "JPEG file is truncated");
    std::longjmp(err->jump, 1);
  }
}

}  // namespace

ImageResult DecodeJpeg(std::span<const uint8_t> bytes) {
  ImageResult result;
  if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) {
    result.error = "not a JPEG file (no start-of-image marker)";
    return result;
  }
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnError;
  err.pub.emit_message = OnMessage;
  err.message[0] = '\0';
  // Everything that must survive the jump back lives outside this frame's registers.
  std::vector<uint8_t> row;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    ImageResult failed;
    failed.error = std::string("broken JPEG file: ") + err.message;
    return failed;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  const int64_t w = cinfo.image_width, h = cinfo.image_height;
  if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide || w * h > kMaxImagePixels) {
    jpeg_destroy_decompress(&cinfo);
    result.error =
        "JPEG file has an unusable size (" + std::to_string(w) + " x " + std::to_string(h) + ")";
    return result;
  }
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&cinfo);
  const int comps = cinfo.output_components;
  result.bitmap.Resize(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height));
  row.resize(static_cast<size_t>(cinfo.output_width) * comps);
  while (cinfo.output_scanline < cinfo.output_height) {
    const int y = static_cast<int>(cinfo.output_scanline);
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&cinfo, rows, 1);
    Colour* dst = result.bitmap.Row(y);
    for (int x = 0; x < result.bitmap.Width(); ++x) {
      const uint8_t* p = row.data() + static_cast<size_t>(x) * comps;
      if (cmyk) {
        // Adobe writes CMYK inverted: each channel already holds 255 minus the ink.
        const int k = p[3];
        dst[x] = Rgb(p[0] * k / 255, p[1] * k / 255, p[2] * k / 255);
      } else {
        dst[x] = Rgb(p[0], p[1], p[2]);
      }
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  result.bits_per_pixel = 24;
  result.ok = true;
  return result;
}

std::vector<uint8_t> EncodeJpeg(const Bitmap& bmp, int quality) {
  std::vector<uint8_t> out;
  if (bmp.Empty()) return out;
  jpeg_compress_struct cinfo;
  ErrorManager err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnError;
  err.pub.emit_message = OnMessage;
  unsigned char* buffer = nullptr;
  unsigned long buffer_size = 0;
  std::vector<uint8_t> row;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return {};
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &buffer, &buffer_size);
  cinfo.image_width = static_cast<JDIMENSION>(bmp.Width());
  cinfo.image_height = static_cast<JDIMENSION>(bmp.Height());
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality < 1 ? 1 : quality > 100 ? 100 : quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  row.resize(static_cast<size_t>(bmp.Width()) * 3);
  while (cinfo.next_scanline < cinfo.image_height) {
    const Colour* src = bmp.Row(static_cast<int>(cinfo.next_scanline));
    for (int x = 0; x < bmp.Width(); ++x) {
      row[3 * x] = RedOf(src[x]);
      row[3 * x + 1] = GreenOf(src[x]);
      row[3 * x + 2] = BlueOf(src[x]);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  out.assign(buffer, buffer + buffer_size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return out;
}

}  // namespace v6

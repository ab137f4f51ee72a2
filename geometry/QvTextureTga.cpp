#include "geometry/QvTextureTga.h"

#include <cstdio>
#include <memory>

namespace {

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

}  // namespace

bool QvDecodeTextureTga(const std::string& path, QvTextureInfo& info,
                        std::vector<unsigned char>& pixels) {
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return false;
  FILE* f = file.get();
  unsigned char header[18];
  if (std::fread(header, 1, sizeof header, f) != sizeof header) return false;

  const int idLength = header[0];
  const int type = header[2];
  info.width = header[12] | (header[13] << 8);
  info.height = header[14] | (header[15] << 8);
  info.bitsPerPixel = header[16];
  info.format = info.bitsPerPixel == 24 ? kQvGLRGB : kQvGLRGBA;

  const int bytesPerPixel = info.bitsPerPixel / 8;
  if ((type != 2 && type != 10) || info.width == 0 || info.height == 0 ||
      (bytesPerPixel != 3 && bytesPerPixel != 4))
    return false;

  const size_t count = static_cast<size_t>(info.width) * static_cast<size_t>(info.height);
  pixels.assign(count * bytesPerPixel, 0);
  if (idLength != 0 && std::fseek(f, idLength, SEEK_CUR) != 0) return false;

  if (type == 2) {
    if (std::fread(pixels.data(), 1, pixels.size(), f) != pixels.size()) return false;
    for (size_t i = 0; i < pixels.size(); i += bytesPerPixel) std::swap(pixels[i], pixels[i + 2]);
    return true;
  }

  // Run-length packets: a header byte h, then h + 1 raw pixels (h < 128) or
  // one pixel repeated h - 127 times. A packet that would run past the image
  // fails the load instead of writing beyond the buffer.
  unsigned char pixel[4] = {0, 0, 0, 0};
  size_t stored = 0;
  while (stored < count) {
    const int h = std::fgetc(f);
    if (h == EOF) return false;
    const bool run = h >= 128;
    const size_t n = run ? static_cast<size_t>(h - 127) : static_cast<size_t>(h + 1);
    if (stored + n > count) return false;
    for (size_t k = 0; k < n; ++k) {
      if (!run || k == 0) {
        if (std::fread(pixel, 1, bytesPerPixel, f) != static_cast<size_t>(bytesPerPixel))
          return false;
      }
      unsigned char* out = &pixels[(stored + k) * bytesPerPixel];
      out[0] = pixel[2];
      out[1] = pixel[1];
      out[2] = pixel[0];
      if (bytesPerPixel == 4) out[3] = pixel[3];
    }
    stored += n;
  }
  return true;
}

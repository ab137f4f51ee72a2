#include "geometry/QvTextureTga.h"

#include <cstdio>
#include <memory>
#include <new>

#include "geometry/QvTgaCodec.h"

namespace {

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

}  // namespace

bool QvDecodeTextureTga(const std::string& path, QvTextureInfo& info,
                        std::vector<unsigned char>& pixels, std::string* error) {
  auto refuse = [&](const std::string& why) {
    if (error) *error = path + ": " + why;
    return false;
  };
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return refuse("cannot open the file");
  FILE* f = file.get();
  unsigned char header[18];
  if (std::fread(header, 1, sizeof header, f) != sizeof header)
    return refuse("the file ends inside the TGA header");

  const int idLength = header[0];
  const int type = header[2];
  info.width = header[12] | (header[13] << 8);
  info.height = header[14] | (header[15] << 8);
  info.bitsPerPixel = header[16];
  info.format = info.bitsPerPixel == 24 ? kQvGLRGB : kQvGLRGBA;

  const int bytesPerPixel = info.bitsPerPixel / 8;
  if ((type != 2 && type != 10) || info.width == 0 || info.height == 0 ||
      (bytesPerPixel != 3 && bytesPerPixel != 4))
    return refuse("not an uncompressed or run-length TGA image of 24 or 32 bits");

  const size_t count = static_cast<size_t>(info.width) * static_cast<size_t>(info.height);
  const size_t bytes = count * static_cast<size_t>(bytesPerPixel);
  const std::string size = std::to_string(info.width) + " x " + std::to_string(info.height) +
                           " pixels of " + std::to_string(info.bitsPerPixel) + " bits";
  if (bytes > kQvTgaMaxPixelBytes) {
    return refuse("the TGA header declares " + size +
                  ", more than this program reads (1 GiB of pixels)");
  }
  if (idLength != 0 && std::fseek(f, idLength, SEEK_CUR) != 0)
    return refuse("the file ends inside the TGA image ID");
  // The least the pixel data can take: every byte for an uncompressed
  // image; a header byte and one pixel for every 128 pixels of a run-length
  // one.
  const size_t least = type == 2 ? bytes : (count + 127) / 128 * (1 + bytesPerPixel);
  const long long left = QvTgaBytesLeft(f);
  if (left < 0) return refuse("not a regular file");
  if (static_cast<unsigned long long>(left) < least) {
    return refuse("the TGA header declares " + size + " but the file holds only " +
                  std::to_string(left) + " bytes of pixel data");
  }
  try {
    pixels.assign(bytes, 0);
  } catch (const std::bad_alloc&) {
    return refuse("not enough memory for " + size);
  }

  if (type == 2) {
    if (std::fread(pixels.data(), 1, pixels.size(), f) != pixels.size())
      return refuse("the file ends inside the pixels");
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
    if (h == EOF) return refuse("the file ends inside the run-length pixels");
    const bool run = h >= 128;
    const size_t n = run ? static_cast<size_t>(h - 127) : static_cast<size_t>(h + 1);
    if (stored + n > count) return refuse("a run-length packet runs past the image");
    for (size_t k = 0; k < n; ++k) {
      if (!run || k == 0) {
        if (std::fread(pixel, 1, bytesPerPixel, f) != static_cast<size_t>(bytesPerPixel))
          return refuse("the file ends inside the run-length pixels");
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

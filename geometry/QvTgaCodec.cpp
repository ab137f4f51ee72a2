#include "geometry/QvTgaCodec.h"

#include <sys/stat.h>

#include <cstdio>
#include <new>
#include <utility>

namespace {

constexpr int kHeaderSize = 18;

bool ValidDepth(int depth) { return depth == 8 || depth == 16 || depth == 24 || depth == 32; }

void SwapRedBlue(unsigned char* pixels, size_t bytes, int bytesPerPixel) {
  for (size_t i = 0; i + 2 < bytes; i += static_cast<size_t>(bytesPerPixel)) {
    std::swap(pixels[i], pixels[i + 2]);
  }
}

int16_t ReadInt16(const unsigned char* p) {
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

void WriteInt16(unsigned char* p, int16_t value) {
  const uint16_t bits = static_cast<uint16_t>(value);
  p[0] = static_cast<unsigned char>(bits & 0xff);
  p[1] = static_cast<unsigned char>(bits >> 8);
}

}  // namespace

long long QvTgaBytesLeft(FILE* file) {
  struct stat st {};
  if (!file || ::fstat(::fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  const long position = std::ftell(file);
  if (position < 0) return -1;
  const long long left = static_cast<long long>(st.st_size) - position;
  return left > 0 ? left : 0;
}

QvTgaImage* QvTgaLoad(const char* path) {
  QvTgaImage* image = new (std::nothrow) QvTgaImage;
  if (!image) return nullptr;
  FILE* file = path ? std::fopen(path, "rb") : nullptr;
  if (!file) {
    image->status = kQvTgaCannotOpen;
    return image;
  }
  unsigned char header[kHeaderSize];
  // A header cut short is a read error: none of its missing fields is used.
  if (std::fread(header, 1, kHeaderSize, file) != kHeaderSize) {
    image->status = kQvTgaReadError;
    std::fclose(file);
    return image;
  }
  const int idLength = header[0];
  const int colourMapType = header[1];
  image->type = header[2];
  const int colourMapLength = static_cast<uint16_t>(ReadInt16(header + 5));
  const int colourMapEntryBits = header[7];
  image->width = ReadInt16(header + 12);
  image->height = ReadInt16(header + 14);
  image->depth = header[16];

  if (image->type == 1) {
    image->status = kQvTgaColourMapped;
  } else if (image->type != 2 && image->type != 3) {
    image->status = kQvTgaUnsupportedType;
  } else if (image->width <= 0 || image->height <= 0 || !ValidDepth(image->depth)) {
    image->status = kQvTgaBadImage;
  }
  if (image->status != kQvTgaOk) {
    std::fclose(file);
    return image;
  }

  // Files of other writers may carry an image ID or a colour map in front of
  // the pixels; skip them rather than read them as pixels.
  long skip = idLength;
  if (colourMapType == 1)
    skip += static_cast<long>(colourMapLength) * ((colourMapEntryBits + 7) / 8);
  if (skip > 0 && std::fseek(file, skip, SEEK_CUR) != 0) {
    image->status = kQvTgaReadError;
    std::fclose(file);
    return image;
  }

  const int bytesPerPixel = image->depth / 8;
  const size_t bytes = static_cast<size_t>(image->width) * static_cast<size_t>(image->height) *
                       static_cast<size_t>(bytesPerPixel);
  // The header is only a claim: the pixels must be in the file before
  // anything is allocated for them.
  if (bytes > kQvTgaMaxPixelBytes) {
    image->status = kQvTgaTooLarge;
    std::fclose(file);
    return image;
  }
  const long long left = QvTgaBytesLeft(file);
  if (left < 0 || static_cast<unsigned long long>(left) < bytes) {
    image->status = kQvTgaReadError;
    std::fclose(file);
    return image;
  }
  image->pixels = new (std::nothrow) unsigned char[bytes];
  if (!image->pixels) {
    image->status = kQvTgaNoMemory;
    std::fclose(file);
    return image;
  }
  // A short read is an error even when the stream's error flag is clear
  // (the file simply ended): the image would be partly undefined.
  if (std::fread(image->pixels, 1, bytes, file) != bytes) {
    delete[] image->pixels;
    image->pixels = nullptr;
    image->status = kQvTgaReadError;
    std::fclose(file);
    return image;
  }
  std::fclose(file);
  if (bytesPerPixel >= 3) SwapRedBlue(image->pixels, bytes, bytesPerPixel);
  image->status = kQvTgaOk;
  return image;
}

int QvTgaSave(const char* path, int16_t width, int16_t height, uint8_t depth,
              unsigned char* pixels) {
  if (width <= 0 || height <= 0 || !ValidDepth(depth) || !pixels) return kQvTgaBadImage;
  FILE* file = path ? std::fopen(path, "wb") : nullptr;
  if (!file) return kQvTgaCannotOpen;
  unsigned char header[kHeaderSize] = {};
  header[2] = depth == 24 || depth == 32 ? 2 : 3;
  WriteInt16(header + 12, width);
  WriteInt16(header + 14, height);
  header[16] = depth;
  const int bytesPerPixel = depth / 8;
  const size_t bytes =
      static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(bytesPerPixel);
  if (bytesPerPixel >= 3) SwapRedBlue(pixels, bytes, bytesPerPixel);
  bool ok = std::fwrite(header, 1, kHeaderSize, file) == kHeaderSize;
  ok = ok && std::fwrite(pixels, 1, bytes, file) == bytes;
  // A full disk often shows only when the buffered data is flushed.
  ok = std::fclose(file) == 0 && ok;
  return ok ? kQvTgaOk : kQvTgaReadError;
}

void QvTgaDestroy(QvTgaImage* image) {
  if (!image) return;
  delete[] image->pixels;
  delete image;
}

const char* QvTgaStatusText(int status) {
  switch (status) {
    case kQvTgaOk:
      return "the image was read";
    case kQvTgaUnsupportedType:
      return "the TGA image type is not supported (only uncompressed types 2 and 3)";
    case kQvTgaNoMemory:
      return "not enough memory for the TGA pixels";
    case kQvTgaColourMapped:
      return "colour-mapped TGA images are not supported";
    case kQvTgaReadError:
      return "the TGA file could not be read or written completely, or holds fewer pixels than "
             "its header declares";
    case kQvTgaCannotOpen:
      return "the TGA file cannot be opened";
    case kQvTgaBadImage:
      return "the TGA image has no pixels or an unsupported pixel depth";
    case kQvTgaTooLarge:
      return "the TGA image is larger than this program reads (1 GiB of pixels)";
    default:
      return "unknown TGA status";
  }
}

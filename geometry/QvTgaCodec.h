// Minimal reader and writer of uncompressed TGA images (types 2 and 3) held
// in memory, for the bake's maps. Rows stay in file order (bottom row first);
// 24- and 32-bit pixels are red-green-blue(-alpha) in memory and
// blue-green-red(-alpha) on file; 8- and 16-bit pixels are left as stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Status codes of QvTgaImage::status and results of QvTgaSave.
enum QvTgaStatus : int {
  kQvTgaOk = 0,
  kQvTgaUnsupportedType = -1,  // anything but types 1, 2 and 3 (RLE included)
  kQvTgaNoMemory = -2,
  kQvTgaColourMapped = -3,  // type 1
  kQvTgaReadError = -4,     // read or write error, or a file that ends early
  kQvTgaCannotOpen = -5,
  kQvTgaBadImage = -6,  // width or height not positive, or depth not 8/16/24/32
  kQvTgaTooLarge = -7,  // more pixel bytes than kQvTgaMaxPixelBytes
};

// The most pixel bytes either TGA reader takes in (a 16384 x 16384 image of
// 32 bits). A header is believed only after the file has been found to hold
// its pixels, and never beyond this.
constexpr size_t kQvTgaMaxPixelBytes = size_t(1) << 30;

// The bytes from the file's position to its end; -1 when the file is not a
// regular file (its length is then unknown).
long long QvTgaBytesLeft(FILE* file);

struct QvTgaImage {
  int status = kQvTgaOk;
  uint8_t type = 0;
  uint8_t depth = 0;  // bits per pixel
  int16_t width = 0;
  int16_t height = 0;
  unsigned char* pixels = nullptr;  // width x height x depth / 8 bytes; null unless status is 0
};

// Returns a new record (null only when the record cannot be allocated); every
// failure is in its status. Free it with QvTgaDestroy in every case.
QvTgaImage* QvTgaLoad(const char* path);
// Writes the image; 24- and 32-bit pixels are reordered in the caller's buffer
// in place (it holds blue-green-red afterwards). Returns 0, kQvTgaCannotOpen,
// kQvTgaBadImage for impossible arguments (nothing is written) or
// kQvTgaReadError when writing fails.
int QvTgaSave(const char* path, int16_t width, int16_t height, uint8_t depth,
              unsigned char* pixels);
void QvTgaDestroy(QvTgaImage* image);
// A sentence describing a status code, for the caller's log.
const char* QvTgaStatusText(int status);

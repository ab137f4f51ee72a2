// TGA images as the bake reads its reference colour map: the in-memory
// codec.
#include "fuzz/QvFuzzSupport.h"
#include "fuzz/QvFuzzTarget.h"
#include "geometry/QvTgaCodec.h"

QV_FUZZ_TARGET(tga_image) {
  const std::string path = QvFuzzWriteInput("input.tga", data, size);
  QvTgaImage* image = QvTgaLoad(path.c_str());
  if (image && image->status == kQvTgaOk) {
    // Every pixel byte is there: touch them all.
    const size_t bytes = static_cast<size_t>(image->width) * static_cast<size_t>(image->height) *
                         static_cast<size_t>(image->depth / 8);
    unsigned sum = 0;
    for (size_t i = 0; i < bytes; ++i) sum += image->pixels[i];
    (void)sum;
  }
  QvTgaDestroy(image);
}

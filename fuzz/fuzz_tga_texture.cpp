// TGA images as the view turns them into textures: uncompressed and
// run-length encoded.
#include "fuzz/QvFuzzSupport.h"
#include "fuzz/QvFuzzTarget.h"
#include "geometry/QvTextureTga.h"

QV_FUZZ_TARGET(tga_texture) {
  const std::string path = QvFuzzWriteInput("input.tex", data, size);
  QvTextureInfo info;
  std::vector<unsigned char> pixels;
  std::string error;
  QvDecodeTextureTga(path, info, pixels, &error);
}

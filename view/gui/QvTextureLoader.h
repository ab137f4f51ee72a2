// Turns TGA files (uncompressed or run-length encoded, 24 or 32 bits) into
// OpenGL textures. The decoding is headless (geometry/QvTextureTga.h); this
// is the GL half. GUI thread only, with the view's context current.
#pragma once

#include <string>

#include "geometry/QvTextureTga.h"

class TextureLoader {
 public:
  TextureLoader() = default;
  virtual ~TextureLoader() = default;

  // 0: nearest filtering, unpack alignment 1; 1: linear; 2: linear mipmaps.
  // Any other mode behaves as 0.
  void SetFilterMode(int mode) { m_filterMode = mode; }
  int FilterMode() const { return m_filterMode; }

  // 1 when a texture was created; 0 otherwise (no texture name generated,
  // though the record may already hold the header's size and depth).
  // error, when given, receives the reason a file was refused.
  int LoadTGA(const char* path, QvTextureInfo* info, std::string* error = nullptr);
  int Load(const char* path, QvTextureInfo* info) { return LoadTGA(path, info); }
  int LoadFile(const char* path, QvTextureInfo* info, std::string* error = nullptr) {
    return LoadTGA(path, info, error);
  }
  // Deletes the record's texture name; the record itself is left as it is.
  static void DeleteTexture(QvTextureInfo* info);

 private:
  void Upload(QvTextureInfo* info, const unsigned char* pixels);

  int m_filterMode = 0;
};

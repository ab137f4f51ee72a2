// Decoding of the TGA files the view turns into textures: true colour,
// uncompressed (type 2) or run-length encoded (type 10), 24 or 32 bits per
// pixel. Rows keep the file's order (bottom row first, as OpenGL expects);
// pixels come out red-green-blue(-alpha). Headless; the GL upload is the
// texture loader's.
#pragma once

#include <string>
#include <vector>

// A texture as the loader fills it and its holder keeps it.
struct QvTextureInfo {
  unsigned texture = 0;  // GL texture name, released by the holder
  int width = 0;
  int height = 0;
  int format = 0;        // GL_RGB (0x1907) for 24 bits, GL_RGBA (0x1908) otherwise
  int bitsPerPixel = 0;  // from the file header
};

constexpr int kQvGLRGB = 0x1907;
constexpr int kQvGLRGBA = 0x1908;

// Reads the file into pixels (width x height x bits / 8 bytes). True on
// success. The header's width, height, depth and format are stored in info
// as soon as the header is read, also when the image is then refused. A file
// that holds fewer pixels than its header declares, or more than
// kQvTgaMaxPixelBytes of them, is refused before anything is allocated;
// error, when given, receives a one-line reason naming the file.
bool QvDecodeTextureTga(const std::string& path, QvTextureInfo& info,
                        std::vector<unsigned char>& pixels, std::string* error = nullptr);

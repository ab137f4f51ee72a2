// Decoding TGA files for textures: uncompressed and run-length encoded true
// colour, and the files that are refused.
#include <gtest/gtest.h>

#include <cstdio>

#include "fixtures/QvFixtures.h"
#include "geometry/QvTextureTga.h"

namespace {

std::string Header(int type, int w, int h, int bits, int idLength = 0) {
  std::string s(18, '\0');
  s[0] = static_cast<char>(idLength);
  s[2] = static_cast<char>(type);
  s[12] = static_cast<char>(w & 255);
  s[13] = static_cast<char>(w >> 8);
  s[14] = static_cast<char>(h & 255);
  s[15] = static_cast<char>(h >> 8);
  s[16] = static_cast<char>(bits);
  return s;
}

std::string Bytes(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s.push_back(static_cast<char>(b));
  return s;
}

void Write(const std::string& path, const std::string& data) {
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(data.data(), 1, data.size(), f);
  std::fclose(f);
}

}  // namespace

TEST(TextureTga, UncompressedPixelsComeOutRedGreenBlue) {
  QvTempDir dir;
  // 2 x 1, 24 bits, blue-green-red on file, with an image ID to skip.
  Write(dir.Path("a.tga"), Header(2, 2, 1, 24, 3) + "xyz" + Bytes({1, 2, 3, 4, 5, 6}));
  QvTextureInfo info;
  std::vector<unsigned char> px;
  ASSERT_TRUE(QvDecodeTextureTga(dir.Path("a.tga"), info, px));
  EXPECT_EQ(info.format, kQvGLRGB);
  EXPECT_EQ(info.width, 2);
  EXPECT_EQ(px, (std::vector<unsigned char>{3, 2, 1, 6, 5, 4}));
}

TEST(TextureTga, RunLengthDecodesLikeItsUncompressedForm) {
  QvTempDir dir;
  // 4 x 1, 32 bits: one raw packet of one pixel, one run of three.
  const std::string raw = Bytes({10, 20, 30, 40, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4});
  Write(dir.Path("u.tga"), Header(2, 4, 1, 32) + raw);
  Write(dir.Path("r.tga"), Header(10, 4, 1, 32) + Bytes({0, 10, 20, 30, 40, 130, 1, 2, 3, 4}));
  QvTextureInfo a, b;
  std::vector<unsigned char> pa, pb;
  ASSERT_TRUE(QvDecodeTextureTga(dir.Path("u.tga"), a, pa));
  ASSERT_TRUE(QvDecodeTextureTga(dir.Path("r.tga"), b, pb));
  EXPECT_EQ(pa, pb);
  EXPECT_EQ(b.format, kQvGLRGBA);
  EXPECT_EQ(pb[0], 30);
  EXPECT_EQ(pb[3], 40);
}

TEST(TextureTga, AHeaderIsBelievedOnlyAsFarAsTheFileHoldsItsPixels) {
  QvTempDir dir;
  struct Case {
    const char* name;
    std::string data;
    const char* message;
  };
  // Each 22 bytes or so, declaring from megabytes to 17 GB of pixels.
  const Case cases[] = {
      {"huge.tga", Header(2, 32767, 32767, 32) + "abcd", "more than this program reads"},
      {"huger.tga", Header(10, 65535, 65535, 32) + "abcd", "more than this program reads"},
      {"short.tga", Header(2, 1000, 1000, 24) + "abcd",
       "declares 1000 x 1000 pixels of 24 bits but the file holds only 4 bytes"},
      {"shortrle.tga", Header(10, 4096, 4096, 32) + Bytes({255, 1, 2, 3, 4}),
       "declares 4096 x 4096 pixels of 32 bits but the file holds only 5 bytes"},
  };
  for (const Case& c : cases) {
    Write(dir.Path(c.name), c.data);
    QvTextureInfo info;
    std::vector<unsigned char> px;
    std::string error;
    EXPECT_FALSE(QvDecodeTextureTga(dir.Path(c.name), info, px, &error)) << c.name;
    EXPECT_TRUE(px.empty()) << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_NE(error.find(c.name), std::string::npos) << error;
  }
}

TEST(TextureTga, RefusedFilesKeepTheHeaderValues) {
  QvTempDir dir;
  struct Case {
    const char* name;
    std::string data;
  };
  const Case cases[] = {
      {"grey", Header(3, 2, 2, 8) + std::string(4, '\0')},
      {"mapped", Header(1, 2, 2, 24) + std::string(12, '\0')},
      {"16bit", Header(2, 2, 2, 16) + std::string(8, '\0')},
      {"short", Header(2, 2, 2, 24) + std::string(5, '\0')},
      {"overrun", Header(10, 2, 1, 24) + Bytes({0, 1, 2, 3, 129, 1, 2, 3})},
      {"truncated header", std::string(10, '\0')},
  };
  for (const Case& c : cases) {
    Write(dir.Path(c.name), c.data);
    QvTextureInfo info;
    std::vector<unsigned char> px;
    EXPECT_FALSE(QvDecodeTextureTga(dir.Path(c.name), info, px)) << c.name;
    EXPECT_EQ(info.texture, 0u);
  }
  QvTextureInfo info;
  std::vector<unsigned char> px;
  Write(dir.Path("g.tga"), cases[0].data);
  QvDecodeTextureTga(dir.Path("g.tga"), info, px);
  EXPECT_EQ(info.width, 2);
  EXPECT_EQ(info.bitsPerPixel, 8);
  EXPECT_FALSE(QvDecodeTextureTga(dir.Path("missing.tga"), info, px));
}

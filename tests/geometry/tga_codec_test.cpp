#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/QvFixtures.h"
#include "geometry/QvTgaCodec.h"

namespace {

struct ImageDeleter {
  void operator()(QvTgaImage* image) const { QvTgaDestroy(image); }
};
using ImagePtr = std::unique_ptr<QvTgaImage, ImageDeleter>;

std::vector<unsigned char> Pattern(size_t bytes) {
  std::vector<unsigned char> pixels(bytes);
  for (size_t i = 0; i < bytes; ++i) pixels[i] = static_cast<unsigned char>(i * 37 + 11);
  return pixels;
}

std::string HeaderBytes(int type, int width, int height, int depth, int idLength = 0) {
  std::string header(18, '\0');
  header[0] = static_cast<char>(idLength);
  header[2] = static_cast<char>(type);
  header[12] = static_cast<char>(width & 0xff);
  header[13] = static_cast<char>((width >> 8) & 0xff);
  header[14] = static_cast<char>(height & 0xff);
  header[15] = static_cast<char>((height >> 8) & 0xff);
  header[16] = static_cast<char>(depth);
  return header;
}

TEST(TgaCodec, ImagesRoundTripAtEveryDepth) {
  struct Case {
    int depth, type;
  };
  const Case cases[] = {{24, 2}, {32, 2}, {8, 3}, {16, 3}};
  QvTempDir dir;
  for (const Case& c : cases) {
    const int16_t width = 5, height = 3;
    const int bpp = c.depth / 8;
    const std::vector<unsigned char> original = Pattern(size_t(width) * height * bpp);
    std::vector<unsigned char> buffer = original;
    const std::string path = dir.Path("image" + std::to_string(c.depth) + ".tga");
    ASSERT_EQ(QvTgaSave(path.c_str(), width, height, static_cast<uint8_t>(c.depth), buffer.data()),
              kQvTgaOk);

    const std::string file = ReadFileText(path);
    ASSERT_EQ(file.size(), 18u + original.size()) << c.depth;
    EXPECT_EQ(file.substr(0, 18), HeaderBytes(c.type, width, height, c.depth)) << c.depth;
    for (size_t i = 0; i < original.size(); i += bpp) {
      // On file (and in the caller's buffer after saving) the first and third
      // byte of 24- and 32-bit pixels are swapped; others are unchanged.
      const size_t red = bpp >= 3 ? i + 2 : i;
      EXPECT_EQ(static_cast<unsigned char>(file[18 + red]), original[i]) << c.depth;
      EXPECT_EQ(buffer[red], original[i]) << c.depth;
      if (bpp == 4) {
        EXPECT_EQ(static_cast<unsigned char>(file[18 + i + 3]), original[i + 3]);
      }
    }

    ImagePtr image(QvTgaLoad(path.c_str()));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->status, kQvTgaOk) << c.depth;
    EXPECT_EQ(image->type, c.type);
    EXPECT_EQ(image->depth, c.depth);
    EXPECT_EQ(image->width, width);
    EXPECT_EQ(image->height, height);
    ASSERT_TRUE(image->pixels);
    EXPECT_EQ(std::vector<unsigned char>(image->pixels, image->pixels + original.size()), original)
        << c.depth;
  }
}

TEST(TgaCodec, BadFilesGiveTheirStatusAndNoPixels) {
  QvTempDir dir;
  const std::string pixels24(4 * 4 * 3, 'x');
  struct Case {
    const char* name;
    std::string bytes;
    int status;
  };
  const std::vector<Case> cases = {
      {"run-length true colour", HeaderBytes(10, 4, 4, 24) + pixels24, kQvTgaUnsupportedType},
      {"run-length grey", HeaderBytes(11, 4, 4, 8) + pixels24, kQvTgaUnsupportedType},
      {"run-length colour-mapped", HeaderBytes(9, 4, 4, 8) + pixels24, kQvTgaUnsupportedType},
      {"unknown type", HeaderBytes(7, 4, 4, 24) + pixels24, kQvTgaUnsupportedType},
      {"colour-mapped", HeaderBytes(1, 4, 4, 8) + pixels24, kQvTgaColourMapped},
      {"zero width", HeaderBytes(2, 0, 4, 24) + pixels24, kQvTgaBadImage},
      {"zero height", HeaderBytes(3, 4, 0, 8) + pixels24, kQvTgaBadImage},
      {"negative width", HeaderBytes(2, 0x8001, 4, 24) + pixels24, kQvTgaBadImage},
      {"negative height", HeaderBytes(2, 4, 0xffff, 24) + pixels24, kQvTgaBadImage},
      {"odd depth", HeaderBytes(2, 4, 4, 12) + pixels24, kQvTgaBadImage},
      {"empty file", "", kQvTgaReadError},
      {"header cut short", HeaderBytes(2, 4, 4, 24).substr(0, 10), kQvTgaReadError},
      {"pixels cut short", HeaderBytes(2, 4, 4, 24) + pixels24.substr(0, 47), kQvTgaReadError},
      {"no pixels at all", HeaderBytes(3, 4, 4, 8), kQvTgaReadError},
      // 22 bytes that declare 4 GiB of pixels, and 3 MB in the same 22.
      {"declares more than is read at all", HeaderBytes(2, 32767, 32767, 32) + "abcd",
       kQvTgaTooLarge},
      {"declares more than the file holds", HeaderBytes(2, 1000, 1000, 24) + "abcd",
       kQvTgaReadError},
  };
  for (const Case& c : cases) {
    const std::string path = dir.Path("bad.tga");
    WriteFileText(path, c.bytes);
    ImagePtr image(QvTgaLoad(path.c_str()));
    ASSERT_TRUE(image) << c.name;
    EXPECT_EQ(image->status, c.status) << c.name;
    EXPECT_EQ(image->pixels, nullptr) << c.name;
    EXPECT_STRNE(QvTgaStatusText(image->status), "unknown TGA status");
  }
  ImagePtr missing(QvTgaLoad(dir.Path("absent.tga").c_str()));
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, kQvTgaCannotOpen);
  EXPECT_EQ(missing->pixels, nullptr);
  QvTgaDestroy(nullptr);
}

TEST(TgaCodec, ImageIdAndColourMapOfOtherWritersAreSkipped) {
  QvTempDir dir;
  std::string header = HeaderBytes(3, 2, 2, 8, 3);
  header[1] = 1;  // a colour map of two 24-bit entries precedes the pixels
  header[5] = 2;
  header[7] = 24;
  const std::string path = dir.Path("id.tga");
  WriteFileText(path, header + "IDX" + "mapmap" + std::string("\x01\x02\x03\x04", 4));
  ImagePtr image(QvTgaLoad(path.c_str()));
  ASSERT_TRUE(image);
  ASSERT_EQ(image->status, kQvTgaOk);
  EXPECT_EQ(image->pixels[0], 1);
  EXPECT_EQ(image->pixels[3], 4);
}

TEST(TgaCodec, SaveRefusesImpossibleImagesAndReportsUnwritableFiles) {
  QvTempDir dir;
  unsigned char pixels[12] = {};
  const std::string path = dir.Path("out.tga");
  EXPECT_EQ(QvTgaSave(path.c_str(), 0, 2, 24, pixels), kQvTgaBadImage);
  EXPECT_EQ(QvTgaSave(path.c_str(), 2, -2, 24, pixels), kQvTgaBadImage);
  EXPECT_EQ(QvTgaSave(path.c_str(), 2, 2, 24, nullptr), kQvTgaBadImage);
  EXPECT_EQ(QvTgaSave(path.c_str(), 2, 2, 12, pixels), kQvTgaBadImage);
  EXPECT_TRUE(ReadFileText(path).empty());
  EXPECT_EQ(QvTgaSave(dir.Path("no/such/folder/out.tga").c_str(), 2, 2, 24, pixels),
            kQvTgaCannotOpen);
  // /dev/full accepts the open and fails every write.
  if (std::FILE* full = std::fopen("/dev/full", "wb")) {
    std::fclose(full);
    EXPECT_EQ(QvTgaSave("/dev/full", 2, 2, 24, pixels), kQvTgaReadError);
  }
}

}  // namespace

/*
 * Checks how bake settings are read from named controls and how the bake's texel buffers are
 * allocated, cleared and freed. The option tests pass a control name with an int or a string to
 * Take, then read back the field it should have changed. Take keeps earlier settings, so most
 * loops build a fresh BakeMapOptions per case, and the tests that share one object depend on the
 * order of their calls. The BakeMaps tests set width and height before allocating, because buffer
 * lengths follow from them.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "extensions/bake/BakeMaps.h"
#include "extensions/bake/BakeOptions.h"

namespace {

TEST(BakeOptions, ControlValuesConvertIntoBakeUnits) {
  struct Case {
    const char* control;
    int value;
    // A pointer to member lets one loop check different float fields of the options.
    float BakeMapOptions::*field;
    float expected;
  };
  const Case cases[] = {
      {"searchdist", 50, &BakeMapOptions::searchDistance, 0.05f},
      {"saosearchdistance", 250, &BakeMapOptions::softOcclusionDistance, 0.25f},
      {"saosearchdistance", 0, &BakeMapOptions::softOcclusionDistance, 10000.0f},
      {"sampleoffset", 150, &BakeMapOptions::sampleOffset, 1.5f},
  };
  // Distances come in thousandths and the offset in hundredths: 50 gives 0.05, 150 gives 1.5. A
  // soft occlusion distance of 0 becomes 10000 instead of 0.
  for (const Case& c : cases) {
    BakeMapOptions options;
    EXPECT_TRUE(options.Take(c.control, c.value)) << c.control;
    EXPECT_FLOAT_EQ(options.*c.field, c.expected) << c.control << " " << c.value;
  }
  // Only exactly 0 gets the large distance; a negative value is scaled like the others, -3 / 1000
  // = -0.003.
  EXPECT_FLOAT_EQ(BakeSoftOcclusionDistance(-3), -0.003f);
}

TEST(BakeOptions, PerMapControlsLandOnTheirMap) {
  // The four name arrays run in the order of the map kinds, because the loop index picks both the
  // control name here and the slot in the options.
  const char* const filters[] = {"nmfilter",  "dispfilter", "aofilter",
                                 "saofilter", "clfilter",   "cvfilter"};
  const char* const powers[] = {"nmfilterpower",  "dispfilterpower", "aofilterpower",
                                "saofilterpower", "clfilterpower",   "cvfilterpower"};
  const char* const switches[] = {
      "generatenormalmap",          "generatedisplacementmap",
      "generateambientoclusionmap", "generatesoftwareambientoclusionmap",
      "generatecolormap",           "generatecavitymap"};
  const char* const paths[] = {
      "normalmapfile", "displacementmapfile", "ambientocclusionmapfile", "sambientocclusionmapfile",
      "colormapfile",  "cavitymapfile"};
  for (int map = 0; map < kBakeMapKindCount; ++map) {
    BakeMapOptions options;
    EXPECT_FALSE(options.AnyMapSelected());
    ASSERT_TRUE(options.Take(filters[map], kBakeFilterSharpen));
    ASSERT_TRUE(options.Take(powers[map], 40));
    ASSERT_TRUE(options.Take(switches[map], 1));
    ASSERT_TRUE(options.Take(paths[map], std::string("/maps/m.tga")));
    // Checking the other slots as well catches a control that writes to the wrong map or to
    // several.
    for (int other = 0; other < kBakeMapKindCount; ++other) {
      const bool same = other == map;
      EXPECT_EQ(options.filter[other], same ? kBakeFilterSharpen : 0) << map;
      // The power is a percentage, so 40 is stored as a blend of 0.4.
      EXPECT_FLOAT_EQ(options.filterBlend[other], same ? 0.4f : 0.0f) << map;
      EXPECT_EQ(options.generate[other], same ? 1 : 0) << map;
      EXPECT_EQ(options.outputPath[other], same ? "/maps/m.tga" : "") << map;
    }
    EXPECT_TRUE(options.AnyMapSelected());
  }
}

TEST(BakeOptions, LaterColourSourceSwitchWins) {
  struct Case {
    int groups, vcolors, texture, expected;
  };
  const Case cases[] = {{1, 0, 0, kBakeColourGroups},
                        {0, 1, 0, kBakeColourVertex},
                        {0, 0, 1, kBakeColourTexture},
                        {1, 1, 0, kBakeColourVertex},
                        {1, 1, 1, kBakeColourTexture},
                        {0, 0, 0, kBakeColourGroups}};  // none on keeps the last source
  BakeMapOptions options;
  for (const Case& c : cases) {
    // Read in the window's order.
    for (int i = 0; i < BakeMapControlCount(); ++i) {
      // The switches are applied in table order and one that is on overwrites the source, so {1,
      // 1, 0} sets groups first and ends on vertex colours.
      const std::string name = BakeMapControlAt(i).name;
      if (name == "rendergroups") options.Take(name, c.groups);
      if (name == "rendervcolors") options.Take(name, c.vcolors);
      if (name == "rendertexture") options.Take(name, c.texture);
    }
    EXPECT_EQ(options.colourSource, c.expected) << c.groups << c.vcolors << c.texture;
    // All cases share one options object. Without this reset the final all-off case would still
    // hold the texture source left by {1, 1, 1}.
    if (c.expected != kBakeColourGroups) options.colourSource = kBakeColourGroups;
  }
}

TEST(BakeOptions, SizeAndSamplingTextsOutsideTheListsKeepTheValue) {
  BakeMapOptions options;
  EXPECT_TRUE(options.Take("width", std::string("256")));
  EXPECT_TRUE(options.Take("height", std::string("8192")));
  EXPECT_EQ(options.width, 256);
  EXPECT_EQ(options.height, 8192);
  // Take still returns true for a size it doesn't list: the result says that the control was
  // recognised, not that the value changed.
  EXPECT_TRUE(options.Take("width", std::string("300")));
  EXPECT_TRUE(options.Take("height", std::string("")));
  EXPECT_EQ(options.width, 256);
  EXPECT_EQ(options.height, 8192);

  const char* const samplings[] = {"LOW", "MEDIUM", "HIGH"};
  for (int level = 0; level < 3; ++level) {
    EXPECT_TRUE(options.Take("samples", std::string(samplings[level])));
    EXPECT_EQ(options.sampling, level);
  }
  // The match is case sensitive, so "low" leaves the HIGH set by the last turn of the loop.
  options.Take("samples", std::string("low"));
  EXPECT_EQ(options.sampling, kBakeSamplingHigh);

  std::vector<int> sizes;
  for (int i = 0; i < BakeMapSizeCount(); ++i)
    sizes.push_back(BakeMapSizeFromText(BakeMapSizeText(i)));
  EXPECT_EQ(sizes, (std::vector<int>{32, 64, 128, 256, 512, 1024, 2048, 4096, 8192}));
}

TEST(BakeOptions, PrecisionChoosesTheShadowMapSize) {
  // Precisions outside 0 to 2, here 3 and -1, fall back to the size of precision 0.
  const int expected[] = {256, 512, 1024, 256, 256};
  const int precision[] = {0, 1, 2, 3, -1};
  for (int i = 0; i < 5; ++i) {
    BakeMapOptions options;
    options.Take("precision", precision[i]);
    EXPECT_EQ(options.shadowMapSize, expected[i]) << precision[i];
  }
}

TEST(BakeOptions, EveryControlIsTakenByItsKindOnly) {
  std::set<std::string> names;
  for (int i = 0; i < BakeMapControlCount(); ++i) {
    const BakeControl control = BakeMapControlAt(i);
    // insert reports false in second when the name is already in the set, so two controls sharing
    // a name fail here.
    EXPECT_TRUE(names.insert(control.name).second) << control.name;
    const bool textual =
        control.kind == BakeControlKind::kText || control.kind == BakeControlKind::kChoiceText;
    BakeMapOptions options;
    // A control accepts one value type: text kinds refuse the int and the others refuse the
    // string.
    EXPECT_EQ(options.Take(control.name, 1), !textual) << control.name;
    EXPECT_EQ(options.Take(control.name, std::string("1024")), textual) << control.name;
  }
  BakeMapOptions options;
  EXPECT_FALSE(options.Take("cagedist", 5));
  EXPECT_FALSE(options.Take("nosuchcontrol", std::string("x")));
}

TEST(BakeMaps, JitterGridsCoverOneFourAndNineSamples) {
  // The vector is reused between calls, so the size checks also prove that a new grid replaces the
  // old one instead of being appended to it.
  std::vector<BakeJitterOffset> offsets;
  EXPECT_EQ(BuildJitterGrid(kBakeSamplingLow, &offsets), 1);
  ASSERT_EQ(offsets.size(), 1u);
  EXPECT_EQ(offsets[0].dx, 0.0f);
  EXPECT_EQ(offsets[0].dy, 0.0f);

  EXPECT_EQ(BuildJitterGrid(kBakeSamplingMedium, &offsets), 4);
  ASSERT_EQ(offsets.size(), 4u);
  const float sixth = 1.0f / 6.0f;
  const float medium[4][2] = {{-sixth, -sixth}, {sixth, -sixth}, {-sixth, sixth}, {sixth, sixth}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(offsets[i].dx, medium[i][0], 1e-6f) << i;
    EXPECT_NEAR(offsets[i].dy, medium[i][1], 1e-6f) << i;
  }

  EXPECT_EQ(BuildJitterGrid(kBakeSamplingHigh, &offsets), 9);
  ASSERT_EQ(offsets.size(), 9u);
  for (int j = 0; j < 3; ++j) {
    for (int k = 0; k < 3; ++k) {
      EXPECT_FLOAT_EQ(offsets[j * 3 + k].dx, 0.25f * (k - 1));  // column fastest
      EXPECT_FLOAT_EQ(offsets[j * 3 + k].dy, 0.25f * (j - 1));
    }
  }
  // A level outside the known ones gets the nine-sample grid.
  EXPECT_EQ(BuildJitterGrid(7, &offsets), 9);
}

TEST(BakeMaps, BuffersStartWithTheirEmptyMarkers) {
  BakeMaps maps;
  maps.width = 4;
  maps.height = 2;
  ASSERT_TRUE(maps.AllocateMask());
  ASSERT_TRUE(maps.AllocateNormal());
  ASSERT_TRUE(maps.AllocateCavityInput());
  ASSERT_TRUE(maps.AllocateDisplacement());
  ASSERT_TRUE(maps.AllocateOcclusion());
  ASSERT_TRUE(maps.AllocateSoftOcclusion());
  ASSERT_TRUE(maps.AllocateColour(4));
  // 4 x 2 gives 8 texels: normals take 3 floats each (24), the two occlusion inputs 4 each (32),
  // and colour the channel count passed in.
  EXPECT_EQ(maps.mask, std::vector<unsigned char>(8, 0));
  EXPECT_EQ(maps.normal, std::vector<float>(24, 0.0f));
  EXPECT_EQ(maps.cavityInput, std::vector<float>(8, 0.0f));
  EXPECT_EQ(maps.displacement, std::vector<float>(8, -1000.0f));
  EXPECT_EQ(maps.occlusionSamples, std::vector<float>(32, 0.0f));
  EXPECT_EQ(maps.occlusionNormals, std::vector<float>(32, 0.0f));
  EXPECT_EQ(maps.softOcclusion, std::vector<float>(8, -1.0f));
  EXPECT_EQ(maps.colour, std::vector<float>(32, -1.0f));
  EXPECT_EQ(maps.colourChannels, 4);

  maps.FreeAll();
  EXPECT_TRUE(maps.normal.empty());
  // Zero capacity shows that the memory was given back; clear() alone would empty the vector but
  // keep its storage.
  EXPECT_EQ(maps.normal.capacity(), 0u);
  EXPECT_TRUE(maps.mask.empty());
}

TEST(BakeMaps, BufferTooLargeForMemoryIsRefused) {
  BakeMaps maps;
  // The product is 2^60 texels, which overflows a 32-bit int, so the count needs a wider type
  // before the request can be refused.
  maps.width = 1 << 30;
  maps.height = 1 << 30;
  EXPECT_FALSE(maps.AllocateNormal());
  EXPECT_TRUE(maps.normal.empty());
  // A negative width counts as no texels, even with the huge height still set: allocation succeeds
  // and the buffer is empty.
  maps.width = -4;
  ASSERT_TRUE(maps.AllocateSoftOcclusion());
  EXPECT_TRUE(maps.softOcclusion.empty());
}

}  // namespace

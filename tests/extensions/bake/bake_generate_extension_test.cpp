// The extension's bake: Bake::GenerateMaps takes its options, cage,
// reference and the view's settings from the bake's records and the facade.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <memory>
#include <string>
#include <vector>

#include "api/QvAPI.h"
#include "extensions/bake/Bake.h"
#include "extensions/bake/BakeOctree.h"
#include "fixtures/QvBakeFixtures.h"
#include "fixtures/QvFixtures.h"
#include "fixtures/QvMeshFixtures.h"
#include "fixtures/QvRecordingApiHost.h"
#include "geometry/QvObjModel.h"

namespace {

// Drives a whole bake through Bake::GenerateMaps and checks what reaches the outside. The fixture
// links scene, host and facade, gives the bake that facade, then fills its reference, cage and map
// options directly. Each test changes one setting, runs the bake, and reads the result from the
// scene's log and message boxes or from the TIFF in the temporary folder.
class MessageScene : public QvTestScene {
 public:
  void OnShowMessage(const char* text, const char* caption) override {
    messages.push_back(std::string(caption) + ": " + text);
  }
  std::vector<std::string> messages;
};

class BakeGenerateExtension : public ::testing::Test {
 protected:
  BakeGenerateExtension() : host(&scene) {
    facade.SetHost(&host);
    scene.m_api = &facade;
    bake.SetAPIAndName(&facade, "Bake");
    // A plane 0.02 above a plane cage, baked from 0.05 out, behind the cage.
    model.reset(QvMakePlaneReference(2, 0.8f, 0.02f));
    // One entry per reference triangle, all set to 1; it is sized from the model, so the model has
    // to exist first.
    mask.assign(model->triangleCount, 1);
    bake.m_reference.referenceModel = model.get();
    bake.m_reference.referenceOctree = std::make_shared<BakeOctree>(model.get(), mask.data());
    bake.m_reference.referenceOctree->Build(nullptr, model->triangleCount, 1.0f, 8, 1.0f / 256);
    bake.m_cage.cageTriangles = QvMakePlaneCage(1, 0.5f, 0.0f);
    bake.m_cage.cageValid = 1;
    bake.m_cage.cageDistance = 0.05f;
    bake.m_settings.intersectRule = RULE_INSIDE_CAGE;
    BakeMapOptions& o = bake.m_maps.options;
    o.width = o.height = 16;
    o.searchDistance = 0.5f;
    o.multithreading = 0;
    o.generate[kBakeDisplacementMap] = 1;
    o.displacementType = kBakeOutputTiff;
    o.outputPath[kBakeDisplacementMap] = dir.Path("dispmap.tif");
  }

  // Members are built in this order, so the scene exists when the constructor passes its address
  // to the host.
  QvTempDir dir;
  MessageScene scene;
  QvRecordingApiHost host;
  QvAPI facade;
  Bake bake;
  std::unique_ptr<QvObjModel> model;
  std::vector<unsigned char> mask;
};

TEST_F(BakeGenerateExtension, DisplacementInTheSceneReferencesUnits) {
  scene.m_unitScale = 4.0;
  bake.GenerateMaps();
  const std::string log = scene.LogText();
  EXPECT_NE(log.find("Using 1 threads.\n"), std::string::npos);
  EXPECT_NE(log.find("Rays fired: 256\n"), std::string::npos);
  TIFF* tiff = TIFFOpen(dir.Path("dispmap.tif").c_str(), "rc");
  ASSERT_NE(tiff, nullptr);
  // Three floats for each of the 256 texels, 3072 bytes; the read below expects the whole map in
  // strip 0.
  std::vector<float> strip(16 * 16 * 3);
  ASSERT_EQ(TIFFReadEncodedStrip(tiff, 0, strip.data(), strip.size() * sizeof(float)),
            static_cast<tmsize_t>(strip.size() * sizeof(float)));
  // With a height of 0.02 and a unit scale of 4, every channel should read 0.005.
  TIFFClose(tiff);
  // (h - c + c) / unit scale on every texel.
  for (float v : strip) ASSERT_NEAR(v, 0.02f / 4.0f, 1e-6f);
}

TEST_F(BakeGenerateExtension, NothingSelectedAsksInAMessageBox) {
  bake.m_maps.options.generate[kBakeDisplacementMap] = 0;
  bake.GenerateMaps();
  // Comparing whole vectors also proves that exactly one box was shown.
  EXPECT_EQ(scene.messages, std::vector<std::string>{"Error: No maps selected."});
  EXPECT_EQ(scene.LogText().find("Alloc"), std::string::npos);
}

}  // namespace

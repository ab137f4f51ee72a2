// The Bake menu commands, the notifications Bake follows and what it
// releases when it goes.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BakeWindowsFixture.h"
#include "fixtures/QvFixtures.h"
#include "scene/QvNotifyCodes.h"

namespace {

using namespace bake_windows;

using BakeCommandsTest = BakeWindowsTest;

// Drives a Bake through OnCommand for menu names and OnNotify for scene codes, then judges it by
// what it leaves behind: window controls, its own state, host calls, the scene log and the
// recorded steps. TakeSteps and NewLogText hand over what gathered since their last call, so
// calling one before an action discards older entries and the comparison after it covers that
// action alone. The last test watches a separate Bake being destroyed.
TEST_F(BakeCommandsTest, OwnCommandsAnswerTrueAndOthersFalse) {
  for (const char* name :
       {"genmaps", "octreeparams", "tsparams", "subdparams", "subdsave", "subdwire", "showvt",
        "showtris", "showwire", "showdummies", "subdpreview"})
    EXPECT_TRUE(bake.OnCommand(name)) << name;
  // "generate" is a button of the maps window, not a menu command, so it is refused here like an
  // unknown or empty name.
  for (const char* name : {"nothing", "view_net", "generate", ""})
    EXPECT_FALSE(bake.OnCommand(name)) << name;
  EXPECT_TRUE(bake.OnHotkeyDown("any"));
  EXPECT_TRUE(bake.OnHotkeyUp("any"));
}

TEST_F(BakeCommandsTest, GenerateMapsOpensTheWindowWithAFreshSkyCageAndSize) {
  Maps()->SetSelection("width", 7);  // 4096
  // Values put straight into the controls send no change event, so genmaps itself has to read
  // them.
  Maps()->Find("cagedist")->value = 20;
  Maps()->Find("quality")->value = 3;
  Maps()->Find("generateambientoclusionmap")->value = 1;
  host.checks["showvt"] = 1;
  ASSERT_TRUE(bake.OnCommand("genmaps"));
  EXPECT_TRUE(Maps()->shown);
  // The 4096 chosen above is not kept: opening the window puts both sizes back to 1024.
  EXPECT_EQ(Maps()->GetSelectionText("width"), "1024");
  EXPECT_EQ(Maps()->GetSelectionText("height"), "1024");
  // A list filled again without being emptied first would hold more than nine sizes.
  EXPECT_EQ(Maps()->GetItemCount("width"), 9);
  // Quality 3 gives 3 * 100 + 1 = 301 directions.
  EXPECT_EQ(bake.m_maps.skylightDirections.size(), 301u);
  EXPECT_EQ(bake.m_maps.options.generate[kBakeOcclusionMap], 1);
  // The bar counts thousandths: 20 becomes 0.02.
  EXPECT_FLOAT_EQ(bake.m_cage.cageDistance, 0.02f);
  EXPECT_EQ(bake.m_display.showVertexTangents, 1);
  EXPECT_EQ(bake.m_display.bakeWindowOpen, 1);
  // An exact match: opening gathers the cage once, however many controls it sets.
  EXPECT_EQ(TakeSteps(), std::vector<std::string>({"GatherCage"}));
  EXPECT_EQ(bake.m_cage.cageValid, 1);
  EXPECT_NE(scene.NewLogText().find("Cage distance: 0.020000\n"), std::string::npos);
  // No preview shown: it is left alone.
  for (const std::string& call : host.calls) EXPECT_NE(call, "SetCheckState subdpreview 0");
}

TEST_F(BakeCommandsTest, GenerateMapsSwitchesAShownPreviewOffFirst) {
  host.checks["subdpreview"] = 1;
  bake.OnCommand("genmaps");
  bool switched = false;
  for (const std::string& call : host.calls) switched |= call == "SetCheckState subdpreview 0";
  EXPECT_TRUE(switched);
}

TEST_F(BakeCommandsTest, WindowCommandsShowTheirWindows) {
  bake.OnCommand("octreeparams");
  EXPECT_TRUE(Octree()->shown);
  bake.OnCommand("tsparams");
  EXPECT_TRUE(Advanced()->shown);
}

TEST_F(BakeCommandsTest, ShowItemsMirrorTheirCheckState) {
  struct Case {
    const char* command;
    int BakeDisplayState::*flag;
  };
  const Case cases[] = {{"showvt", &BakeDisplayState::showVertexTangents},
                        {"showtris", &BakeDisplayState::showCage},
                        {"showwire", &BakeDisplayState::showCageWire},
                        {"showdummies", &BakeDisplayState::showDummies}};
  for (const Case& c : cases)
    for (int state : {1, 0}) {
      // The host holds the check state and the command copies it rather than toggling, so both 1
      // and 0 must arrive unchanged.
      host.checks[c.command] = state;
      // Counted afresh for each command, since every change of a flag has to bring at least one
      // new render.
      const int renders = scene.renders;
      bake.OnCommand(c.command);
      EXPECT_EQ(bake.m_display.*(c.flag), state) << c.command;
      EXPECT_GT(scene.renders, renders) << c.command;
    }
}

TEST_F(BakeCommandsTest, SubdivisionCommandsGoToTheSubdivision) {
  for (const char* name : {"subdpreview", "subdwire", "subdsave", "subdparams"})
    bake.OnCommand(name);
  EXPECT_EQ(TakeSteps(), std::vector<std::string>({"command subdpreview", "command subdwire",
                                                   "command subdsave", "command subdparams"}));
}

// ---- notifications
// -------------------------------------------------------------------------------

TEST_F(BakeCommandsTest, ANewReferenceOrGroupsDropThePreparedReference) {
  for (int code : {NOTIFY_REFERENCE_LOADED, NOTIFY_GROUPS_CHANGED}) {
    // This pointer only has to be non-null. It aims at the test's own Bake, so the empty deleter
    // is needed: the default one would try to delete that object.
    bake.m_reference.referenceOctree =
        std::shared_ptr<BakeOctree>(reinterpret_cast<BakeOctree*>(&bake), [](BakeOctree*) {});
    bake.m_reference.referenceModel = reinterpret_cast<QvObjModel*>(&scene);  // the view's
    scene.NewLogText();
    bake.OnNotify(code);
    EXPECT_EQ(bake.m_reference.referenceOctree, nullptr);
    EXPECT_EQ(bake.m_reference.referenceModel, nullptr);
    // The whole log is compared, which also proves that no custom mesh is reported as freed while
    // the switch is off.
    EXPECT_EQ(scene.NewLogText(), "Bake: Delete data\n");
  }
}

TEST_F(BakeCommandsTest, GroupsChangedWithTheCustomSwitchOnFreesOnlyACustomModel) {
  // The current reference is released before the raw pointer is overwritten, or it would leak.
  scene.ReleaseReference();
  scene.m_reference = new QvObjModel();
  scene.m_referenceLoaded = 1;
  QvObjModel* viewReference = scene.m_reference;
  Maps()->Find("usecustomref")->value = 1;
  bake.OnNotify(NOTIFY_GROUPS_CHANGED);
  // With the switch on, the freeing is logged even though no custom model is loaded yet.
  EXPECT_EQ(scene.NewLogText(), "Bake: Delete data\nFree custom reference mesh...\ndone\n");
  EXPECT_EQ(scene.m_reference, viewReference);
  EXPECT_EQ(bake.m_reference.useCustomReference, 1);
  bake.m_reference.customReference.reset(new QvObjModel());
  // referenceModel only borrows what customReference owns, so both have to be cleared together or
  // the borrowed pointer would dangle.
  bake.m_reference.referenceModel = bake.m_reference.customReference.get();
  bake.OnNotify(NOTIFY_GROUPS_CHANGED);
  EXPECT_EQ(bake.m_reference.customReference, nullptr);
  EXPECT_EQ(bake.m_reference.referenceModel, nullptr);
}

TEST_F(BakeCommandsTest, ANewReferenceReloadsTheDummiesPlacedForTheOldOne) {
  bake.OnNotify(NOTIFY_REFERENCE_LOADED);
  EXPECT_TRUE(TakeSteps().empty());  // no dummies listed
  Maps()->AppendItem("dummylist", "/meshes/a.obj");
  bake.OnNotify(NOTIFY_REFERENCE_LOADED);
  EXPECT_EQ(TakeSteps(), std::vector<std::string>({"LoadOcclusionDummies"}));
  // The dummies belong to the reference, and a change of groups keeps that reference, so the
  // listed dummy is not loaded again.
  bake.OnNotify(NOTIFY_GROUPS_CHANGED);  // the same reference
  EXPECT_TRUE(TakeSteps().empty());
}

TEST_F(BakeCommandsTest, AProjectChangeMovesTheMapFiles) {
  // Indexed by map kind, so the order has to follow the kinds' numbering.
  const char* const names[] = {"normalmap.tga", "dispmap.tga",  "aomap.tga",
                               "saomap.tga",    "colormap.tga", "cavitymap.tga"};
  QvTempDir bare, withTextures;
  std::filesystem::create_directories(withTextures.Path("Textures"));
  struct Case {
    std::string project, prefix;
  };
  // The folder with "Textures" comes first, so the two later cases also prove that an old prefix
  // is dropped: the normal map goes from ".../Textures/normalmap.tga" back to "normalmap.tga".
  const Case cases[] = {
      {withTextures.Dir(), withTextures.Path("Textures/")}, {bare.Dir(), ""}, {"NONE", ""}};
  for (const Case& c : cases) {
    scene.m_projectFolder = c.project;
    scene.NewLogText();
    bake.OnNotify(NOTIFY_PROJECT_CHANGED);
    EXPECT_EQ(scene.NewLogText(), "Bake: Change project to " + c.project + "\n");
    for (int map = 0; map < kBakeMapKindCount; ++map) {
      // The window's text and the stored option are separate copies and have to move together.
      EXPECT_EQ(Maps()->GetString(BakeMapControlsOf(map).outputPath), c.prefix + names[map]);
      EXPECT_EQ(bake.m_maps.options.outputPath[map], c.prefix + names[map]);
    }
  }
}

TEST_F(BakeCommandsTest, OtherCodesDoNothing) {
  bake.OnNotify(NOTIFY_GEOMETRY_UPDATED);
  EXPECT_EQ(scene.NewLogText(), "");
}

// ---- teardown
// ----------------------------------------------------------------------------------------

TEST_F(BakeCommandsTest, TheDestructorReleasesInOrder) {
  auto gone = std::make_unique<Bake>();
  // Sharing the fixture's facade sends this Bake's log to the scene, where it can still be read
  // after the object has gone.
  gone->SetAPIAndName(&facade, "Bake");
  std::vector<std::string> order;
  gone->m_graphicsCard.releaseDisplayObjects = [&order] { order.push_back("display objects"); };
  gone->m_steps.deletePreviewBuffers = [&order] { order.push_back("preview buffers"); };
  gone->m_cage.cageTriangles.resize(2);
  scene.NewLogText();
  // Destroyed by hand while order is alive: the hooks hold a reference to it, and at the end of
  // the scope order, declared later, would go before gone.
  gone.reset();
  EXPECT_EQ(scene.NewLogText(),
            "Bake:Clear octree...\nBake:Clear triangles...\nBake:Clear samples...\nBake:Done\n");
  EXPECT_EQ(order, std::vector<std::string>({"display objects", "preview buffers"}));
}

}  // namespace

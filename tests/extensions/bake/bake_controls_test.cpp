// What the controls of the Bake windows do: the map file pickers, the cage
// and reference files, the settings that gather the cage again, the sky and
// the dummies, the buttons of the parameter windows, and "generate".
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BakeUnusableReferences.h"
#include "BakeWindowsFixture.h"
#include "fixtures/QvMeshFixtures.h"
#include "scene/QvSceneFileDialogs.h"

namespace {

using namespace bake_windows;

const char kTga[] = "Targa image files (*.tga)|*.tga";
const char kTiff[] = "Tiff image files (*.tiff;*.tif)|*.tiff;*.tif";
const char kObj[] = "Alias OBJ files (*.obj)|*.obj";

class BakeControlsTest : public BakeWindowsTest {
 protected:
  void LoadReference() {
    scene.ReleaseReference();
    scene.m_reference = QvMakeModel({-1, -1, 0, 1, -1, 0, 1, 1, 0}, {0, 1, 2});
    scene.m_referenceLoaded = 1;
  }
};

// ---- output files ------------------------------------------------------------------------------

TEST_F(BakeControlsTest, EachMapButtonAsksForItsFileWithItsTitleAndLogsTheChoice) {
  struct Case {
    const char* button;
    const char* pathControl;
    const char* title;
    const char* logLine;
    int map;
  };
  const Case cases[] = {
      {"setnormalmapfile", "normalmapfile", "Save normal map as", "Save normalmap as \n",
       kBakeNormalMap},
      {"setcolormapfile", "colormapfile", "Save color map as", "Save colormap as \n",
       kBakeColourMap},
      {"setcavitymapfile", "cavitymapfile", "Save cavity map as", "Save cavitymap as \n",
       kBakeCavityMap},
      {"setdisplacementmapfile", "displacementmapfile", "Save displacement map as",
       "Save dispmap as \n", kBakeDisplacementMap},
      {"setambientocclusionmapfile", "ambientocclusionmapfile", "Save ambient occlusion map as",
       "Save aomap as \n", kBakeOcclusionMap},
      {"setsambientocclusionmapfile", "sambientocclusionmapfile", "Save ambient occlusion map as",
       "Save aomap as \n", kBakeSoftOcclusionMap},
  };
  for (const Case& c : cases) {
    const std::string before = Maps()->GetString(c.pathControl);
    const std::string chosen = std::string("/maps/") + c.button + ".tga";
    chooser.asked.clear();
    chooser.answers = {chosen};
    scene.NewLogText();
    Maps()->UserChanged(c.button);
    // No project: no folder; the path shown is the default file.
    EXPECT_EQ(chooser.asked, std::vector<std::string>(
                                 {"save " + std::string(c.title) + " [] [" + before + "] " + kTga}))
        << c.button;
    EXPECT_EQ(Maps()->GetString(c.pathControl), chosen);
    EXPECT_EQ(bake.m_maps.options.outputPath[c.map], chosen);
    const std::string log = scene.NewLogText();
    EXPECT_NE(log.find(std::string(c.logLine) + chosen + "\n"), std::string::npos) << log;
  }
}

TEST_F(BakeControlsTest, ATiffRadioOffersTiffAndSetsTheOutputType) {
  Maps()->SetBool("displacementtype2", true);
  EXPECT_EQ(Maps()->GetString("displacementmapfile"), "");  // emptied by the radio's event
  chooser.answers = {"/maps/disp.tiff"};
  Maps()->UserChanged("setdisplacementmapfile");
  ASSERT_EQ(chooser.asked.size(), 1u);
  EXPECT_EQ(chooser.asked[0], std::string("save Save displacement map as [] [] ") + kTiff);
  EXPECT_EQ(bake.m_maps.options.displacementType, kBakeOutputTiff);
  EXPECT_EQ(Maps()->GetString("displacementmapfile"), "/maps/disp.tiff");
  // Back to TGA: the path empties again, the dialog offers TGA and type 1.
  Maps()->SetBool("displacementtype1", true);
  EXPECT_EQ(Maps()->GetString("displacementmapfile"), "");
  chooser.answers = {"/maps/disp.tga"};
  Maps()->UserChanged("setdisplacementmapfile");
  EXPECT_EQ(chooser.asked.back(), std::string("save Save displacement map as [] [] ") + kTga);
  EXPECT_EQ(bake.m_maps.options.displacementType, kBakeOutputTga);
}

// A path typed into the field is written in the format the window shows,
// like a picked one, in whichever order the radio button, the typing and the
// picking came; the field shows the name the file gets.
TEST_F(BakeControlsTest, ATypedPathIsWrittenInTheFormatTheWindowShows) {
  struct Case {
    const char* name;
    std::vector<const char*> steps;  // "radio <name>", "type <text>", "pick <answer>"
    int type;                        // displacementType the bake reads
    const char* path;                // the path it writes, also shown in the field
  };
  const Case cases[] = {
      {"tiff then typed tif",
       {"radio displacementtype2", "type /maps/disp.tif"},
       kBakeOutputTiff,
       "/maps/disp.tif"},
      {"tiff then typed tga",
       {"radio displacementtype2", "type /maps/disp.tga"},
       kBakeOutputTiff,
       "/maps/disp.tiff"},
      {"tiff then typed bare",
       {"radio displacementtype2", "type /maps/disp"},
       kBakeOutputTiff,
       "/maps/disp.tiff"},
      {"tga then typed tif",
       {"radio displacementtype1", "type /maps/disp.TIF"},
       kBakeOutputTga,
       "/maps/disp.tga"},
      {"picked tiff then typed",
       {"radio displacementtype2", "pick /maps/a.tiff", "type /maps/b.tif"},
       kBakeOutputTiff,
       "/maps/b.tif"},
      {"picked tga then tiff typed",
       {"pick /maps/a.tga", "radio displacementtype2", "type /maps/b.tif"},
       kBakeOutputTiff,
       "/maps/b.tif"},
      {"typed then picked",
       {"radio displacementtype2", "type /maps/a.tif", "pick /maps/c.tif"},
       kBakeOutputTiff,
       "/maps/c.tif"},
  };
  LoadReference();
  for (const Case& c : cases) {
    Maps()->SetBool("displacementtype1", true);
    bake.m_maps.options.displacementType = kBakeOutputTga;
    for (const char* action : c.steps) {
      const std::string a = action;
      const std::string arg = a.substr(a.find(' ') + 1);
      if (a.rfind("radio ", 0) == 0) {
        Maps()->SetBool(arg, true);  // its event empties the field
      } else if (a.rfind("type ", 0) == 0) {
        // One change event a key, as the field sends them.
        for (size_t n = 1; n <= arg.size(); ++n)
          Maps()->SetString("displacementmapfile", arg.substr(0, n));
      } else {
        chooser.answers = {arg};
        Maps()->UserChanged("setdisplacementmapfile");
      }
    }
    Maps()->UserChanged("generate");
    EXPECT_EQ(bake.m_maps.options.displacementType, c.type) << c.name;
    EXPECT_EQ(bake.m_maps.options.outputPath[kBakeDisplacementMap], c.path) << c.name;
    EXPECT_EQ(Maps()->GetString("displacementmapfile"), c.path) << c.name;
  }
}

// The dialog starts at the typed name in its own format, and a name with
// either TIFF extension passes its filter as it is (no "disp.tif.tiff").
TEST_F(BakeControlsTest, ThePickerKeepsATypedTiffNameAsItIs) {
  Maps()->SetBool("displacementtype2", true);
  struct Case {
    const char* typed;
    const char* offered;
  };
  for (const Case& c :
       {Case{"/maps/disp.tif", "/maps/disp.tif"}, Case{"/maps/disp.tiff", "/maps/disp.tiff"},
        Case{"/maps/disp.tga", "/maps/disp.tiff"}}) {
    Maps()->SetString("displacementmapfile", c.typed);
    chooser.asked.clear();
    chooser.answers = {c.offered};
    Maps()->UserChanged("setdisplacementmapfile");
    ASSERT_EQ(chooser.asked.size(), 1u);
    EXPECT_EQ(chooser.asked[0],
              std::string("save Save displacement map as [] [") + c.offered + "] " + kTiff);
    // What the program's save dialog makes of the answer under this filter.
    EXPECT_EQ(QvPathForChosenFilter(c.offered, kTiff, 0), c.offered);
    EXPECT_EQ(Maps()->GetString("displacementmapfile"), c.offered);
  }
  // A doubled extension from a dialog keeps one.
  chooser.answers = {"/maps/d.tif.tiff"};
  Maps()->UserChanged("setdisplacementmapfile");
  EXPECT_EQ(Maps()->GetString("displacementmapfile"), "/maps/d.tif");
}

TEST_F(BakeControlsTest, TheSoftwareOcclusionPickerLeavesTheOcclusionPathAlone) {
  chooser.answers = {"/maps/soft.tga"};
  Maps()->UserChanged("setsambientocclusionmapfile");
  EXPECT_EQ(Maps()->GetString("ambientocclusionmapfile"), "aomap.tga");
  EXPECT_EQ(bake.m_maps.options.outputPath[kBakeOcclusionMap], "aomap.tga");
  EXPECT_EQ(Maps()->GetString("sambientocclusionmapfile"), "/maps/soft.tga");
}

TEST_F(BakeControlsTest, ATypedRadioEmptiesOnlyItsPathText) {
  Maps()->UserChanged("aotype1");
  EXPECT_EQ(Maps()->GetString("ambientocclusionmapfile"), "");
  EXPECT_EQ(Maps()->GetString("sambientocclusionmapfile"), "saomap.tga");
  // The member keeps its path; the generator reads the window.
  EXPECT_EQ(bake.m_maps.options.outputPath[kBakeOcclusionMap], "aomap.tga");
}

TEST_F(BakeControlsTest, ACancelledPickerChangesNothingAndNoRadioOnAsksNothing) {
  chooser.answers = {""};
  Maps()->UserChanged("setnormalmapfile");
  EXPECT_EQ(Maps()->GetString("normalmapfile"), "normalmap.tga");
  EXPECT_EQ(bake.m_maps.options.outputPath[kBakeNormalMap], "normalmap.tga");
  Maps()->Find("saotype1")->value = 0;
  Maps()->Find("saotype2")->value = 0;
  chooser.asked.clear();
  Maps()->UserChanged("setsambientocclusionmapfile");
  EXPECT_TRUE(chooser.asked.empty());
}

TEST_F(BakeControlsTest, PickersStartInTheProjectsFolders) {
  QvTempDir project;
  std::filesystem::create_directories(project.Path("Textures"));
  std::filesystem::create_directories(project.Path("Meshes"));
  scene.m_projectFolder = project.Dir();
  Maps()->UserChanged("setnormalmapfile");
  Maps()->UserChanged("setreffile");
  Maps()->UserChanged("setcagefile");  // no "Scenes" folder
  Maps()->UserChanged("loadaodummy");
  ASSERT_EQ(chooser.asked.size(), 4u);
  EXPECT_NE(chooser.asked[0].find("[" + project.Path("Textures") + "]"), std::string::npos);
  EXPECT_EQ(chooser.asked[1], "open Use custom reference mesh [" + project.Path("Meshes") +
                                  "] [] Alias OBJ files (*.obj)|*.obj|PLY files (*.ply)|*.ply");
  EXPECT_EQ(chooser.asked[2], std::string("open Use custom cage [] [] ") + kObj);
  EXPECT_EQ(chooser.asked[3],
            "open Load ambient occlusion dummy [" + project.Path("Meshes") + "] [] " + kObj);
}

TEST_F(BakeControlsTest, EventsOfAHiddenWindowChangeNothing) {
  // As at start-up: the radio buttons and bars announce their first values.
  Maps()->HideWindow();
  Advanced()->HideWindow();
  for (const char* name : {"displacementtype1", "aotype1", "saotype1", "quality", "cagedist"})
    Maps()->UserChanged(name);
  for (const char* name : {"tri1", "tangenttonormal"}) Advanced()->UserChanged(name);
  EXPECT_EQ(Maps()->GetString("displacementmapfile"), "dispmap.tga");
  EXPECT_EQ(Maps()->GetString("ambientocclusionmapfile"), "aomap.tga");
  EXPECT_EQ(Maps()->GetString("sambientocclusionmapfile"), "saomap.tga");
  EXPECT_TRUE(bake.m_maps.skylightDirections.empty());
  EXPECT_TRUE(TakeSteps().empty());
  // Shown, the same events act.
  Maps()->ShowWindow(true);
  Maps()->UserChanged("aotype1");
  EXPECT_EQ(Maps()->GetString("ambientocclusionmapfile"), "");
}

// ---- cage and reference files -----------------------------------------------------------------

TEST_F(BakeControlsTest, ACustomCageFileGathersTheCageThroughItsText) {
  chooser.answers = {"/cages/low.obj"};
  Maps()->UserChanged("setcagefile");
  EXPECT_EQ(bake.m_cage.customCagePath, "/cages/low.obj");
  EXPECT_EQ(Maps()->GetString("cagefile"), "/cages/low.obj");
  EXPECT_EQ(TakeSteps(), std::vector<std::string>({"GatherCage"}));
  EXPECT_NE(scene.NewLogText().find("Use custom cage: \n/cages/low.obj\n"), std::string::npos);
  // With "usecustomref" on the button gathers once more, also on cancel.
  Maps()->Find("usecustomref")->value = 1;
  chooser.answers = {""};
  Maps()->UserChanged("setcagefile");
  EXPECT_EQ(TakeSteps(), std::vector<std::string>({"GatherCage"}));
  EXPECT_EQ(bake.m_cage.customCagePath, "/cages/low.obj");
}

// A path typed into the cage field is the custom cage once its entry is
// done (Enter or the focus leaving), gathered once then and not at every key.
TEST_F(BakeControlsTest, ATypedCageFileIsTakenWhenItsEntryIsDone) {
  const std::string path = "/cages/typed.obj";
  for (size_t n = 1; n <= path.size(); ++n) Maps()->SetString("cagefile", path.substr(0, n));
  EXPECT_TRUE(TakeSteps().empty());
  EXPECT_EQ(bake.m_cage.customCagePath, "");
  Maps()->UserCommitted("cagefile");
  EXPECT_EQ(TakeSteps(), std::vector<std::string>({"GatherCage"}));
  EXPECT_EQ(bake.m_cage.customCagePath, path);
  EXPECT_NE(scene.NewLogText().find("Use custom cage: \n" + path + "\n"), std::string::npos);
  // The focus leaving again with the same text changes nothing.
  Maps()->UserCommitted("cagefile");
  EXPECT_TRUE(TakeSteps().empty());
  // A hidden window's field is not taken.
  Maps()->SetString("cagefile", "/cages/other.obj");
  Maps()->HideWindow();
  Maps()->UserCommitted("cagefile");
  EXPECT_TRUE(TakeSteps().empty());
  EXPECT_EQ(bake.m_cage.customCagePath, path);
}

TEST_F(BakeControlsTest, TheCustomCageBoxTakesATypedCageFileWithOneGathering) {
  Maps()->SetString("cagefile", "/cages/typed.obj");
  Maps()->Find("usecustomcage")->value = 1;
  Maps()->UserChanged("usecustomcage");
  EXPECT_EQ(TakeSteps(), std::vector<std::string>({"GatherCage"}));
  EXPECT_EQ(bake.m_cage.customCagePath, "/cages/typed.obj");
  Maps()->UserChanged("usecustomcage");
  EXPECT_EQ(TakeSteps(), std::vector<std::string>({"GatherCage"}));
}

TEST_F(BakeControlsTest, GenerateTakesATypedCageFileWithOneGathering) {
  LoadReference();
  Maps()->SetString("cagefile", "/cages/typed.obj");
  Maps()->UserChanged("generate");
  EXPECT_EQ(TakeSteps(),
            std::vector<std::string>({"PrepareReference", "GatherCage", "GenerateMaps"}));
  EXPECT_EQ(bake.m_cage.customCagePath, "/cages/typed.obj");
}

TEST_F(BakeControlsTest, ACustomReferenceFileDropsTheOctreeAndAnyLoadedCustomModel) {
  Maps()->Find("usecustomref")->value = 1;
  bake.m_reference.customReference.reset(new QvObjModel());
  bake.m_reference.referenceModel = bake.m_reference.customReference.get();
  chooser.answers = {"/meshes/ref.ply"};
  Maps()->UserChanged("setreffile");
  EXPECT_EQ(bake.m_reference.customReferencePath, "/meshes/ref.ply");
  EXPECT_EQ(Maps()->GetString("reffile"), "/meshes/ref.ply");
  EXPECT_EQ(bake.m_reference.customReference, nullptr);
  EXPECT_EQ(bake.m_reference.referenceModel, nullptr);
  EXPECT_EQ(bake.m_reference.useCustomReference, 1);
  EXPECT_NE(scene.NewLogText().find("Use custom reference: \n/meshes/ref.ply\n"
                                    "Free custom reference mesh...\ndone\n"),
            std::string::npos);
}

// A path typed into the reference field replaces the reference prepared for
// the last bake once its entry is done, or at the next "generate": the old
// custom model and its octree go, and the new file is prepared.
TEST_F(BakeControlsTest, ATypedReferenceFileReplacesThePreparedOneWhenDoneOrAtGenerate) {
  LoadReference();
  Maps()->Find("usecustomref")->value = 1;
  // A bake's leftovers: a custom model and an octree standing in for one.
  auto prepared = [&] {
    bake.m_reference.customReference.reset(new QvObjModel());
    bake.m_reference.referenceModel = bake.m_reference.customReference.get();
    bake.m_reference.referenceOctree =
        std::shared_ptr<BakeOctree>(reinterpret_cast<BakeOctree*>(&bake), [](BakeOctree*) {});
  };
  prepared();
  const std::string path = "/meshes/typed.ply";
  for (size_t n = 1; n <= path.size(); ++n) Maps()->SetString("reffile", path.substr(0, n));
  EXPECT_TRUE(bake.m_reference.referenceOctree) << "not at every key";
  EXPECT_EQ(bake.m_reference.customReferencePath, "");
  scene.NewLogText();
  Maps()->UserCommitted("reffile");
  EXPECT_EQ(bake.m_reference.customReferencePath, path);
  EXPECT_FALSE(bake.m_reference.referenceOctree);
  EXPECT_EQ(bake.m_reference.customReference, nullptr);
  EXPECT_EQ(bake.m_reference.referenceModel, nullptr);
  EXPECT_NE(scene.NewLogText().find("Use custom reference: \n" + path +
                                    "\nFree custom reference mesh...\ndone\n"),
            std::string::npos);
  // The same text again keeps what was prepared.
  prepared();
  Maps()->UserCommitted("reffile");
  EXPECT_TRUE(bake.m_reference.referenceOctree);
  EXPECT_TRUE(bake.m_reference.customReference);

  // Typed and not committed: "generate" takes it and prepares it.
  Maps()->SetString("reffile", "/meshes/other.obj");
  TakeSteps();
  Maps()->UserChanged("generate");
  EXPECT_EQ(TakeSteps(),
            std::vector<std::string>({"PrepareReference", "GatherCage", "GenerateMaps"}));
  EXPECT_EQ(bake.m_reference.customReferencePath, "/meshes/other.obj");
  EXPECT_EQ(bake.m_reference.customReference, nullptr);
  // Unchanged, the next bake uses the prepared reference.
  prepared();
  Maps()->UserChanged("generate");
  EXPECT_EQ(TakeSteps(), std::vector<std::string>({"GatherCage", "GenerateMaps"}));
  bake.m_reference.referenceOctree.reset();
}

TEST_F(BakeControlsTest, TurningTheCustomReferenceOffFreesIt) {
  bake.m_reference.customReference.reset(new QvObjModel());
  bake.m_reference.referenceModel = bake.m_reference.customReference.get();
  Maps()->UserChanged("usecustomref");  // off
  EXPECT_EQ(bake.m_reference.customReference, nullptr);
  EXPECT_EQ(bake.m_reference.referenceModel, nullptr);
  EXPECT_NE(scene.NewLogText().find("Free custom reference mesh...\ndone\n"), std::string::npos);
  // On, nothing loaded: nothing to free, nothing logged.
  Maps()->SetBool("usecustomref", true);
  EXPECT_EQ(bake.m_reference.useCustomReference, 1);
  EXPECT_EQ(scene.NewLogText().find("Free custom"), std::string::npos);
}

// ---- settings that shape the cage
// -------------------------------------------------------------------

TEST_F(BakeControlsTest, CageSettingsStoreTheirValueAndGatherTheCage) {
  struct Case {
    const char* control;
    bool advanced;
    int BakeTangentSettings::*flag;
  };
  const Case flags[] = {{"fliptangent", true, &BakeTangentSettings::flipTangent},
                        {"flipbitangent", true, &BakeTangentSettings::flipBitangent},
                        {"flipnormal", true, &BakeTangentSettings::flipNormal},
                        {"swaptangentbitangent", true, &BakeTangentSettings::swapTangentBitangent}};
  for (const Case& c : flags) {
    Advanced()->Find(c.control)->value = 1;
    Advanced()->UserChanged(c.control);
    EXPECT_EQ(bake.m_settings.tangent.*(c.flag), 1) << c.control;
    EXPECT_EQ(TakeSteps(), std::vector<std::string>({"GatherCage"})) << c.control;
  }
  Advanced()->UserChanged("bitangenttonormal");
  EXPECT_EQ(bake.m_settings.tangent.axis, 2);
  Advanced()->UserChanged("tangenttonormal");
  EXPECT_EQ(bake.m_settings.tangent.axis, 1);
  for (int mode = 1; mode <= 4; ++mode) {
    Advanced()->UserChanged("tri" + std::to_string(mode));
    EXPECT_EQ(bake.m_settings.triangleMode, mode);
  }
  EXPECT_EQ(TakeSteps().size(), 6u);
  // The result is the cage's validity.
  gatherResult = 0;
  bake.m_cage.cageValid = 1;
  Maps()->UserChanged("subdiv");
  EXPECT_EQ(bake.m_cage.cageValid, 0);
}

TEST_F(BakeControlsTest, CageSubdivisionOptionsGatherOnlyWhileSubdivisionIsOn) {
  for (const char* option : {"smoothuvs", "keepborder", "keepuvborder", "subdivlevels"}) {
    Maps()->UserChanged(option);
    EXPECT_TRUE(TakeSteps().empty()) << option;
    Maps()->Find("subdiv")->value = 1;
    Maps()->UserChanged(option);
    EXPECT_EQ(TakeSteps(), std::vector<std::string>({"GatherCage"})) << option;
    Maps()->Find("subdiv")->value = 0;
  }
}

// ---- the rest of the Generate Maps window
// -------------------------------------------------------------

TEST_F(BakeControlsTest, TheCageDistanceIsThousandthsAndRedrawsTheCage) {
  Maps()->SetInt("cagedist", 35);
  Maps()->DeliverQueuedEvents();
  EXPECT_FLOAT_EQ(bake.m_cage.cageDistance, 0.035f);
  EXPECT_FLOAT_EQ(bake.m_maps.options.cageDistance, 0.035f);
  EXPECT_EQ(Count(TakeSteps(), "DeleteCageLists"), 2u);  // the echo and the bar's own event
  EXPECT_GT(scene.renders, 0);
}

TEST_F(BakeControlsTest, TheSkySettingsMakeQualityTimesHundredAndOneDirections) {
  Maps()->Find("quality")->value = 2;
  Maps()->UserChanged("quality");
  EXPECT_EQ(bake.m_maps.quality, 2);
  EXPECT_EQ(bake.m_maps.skylightDirections.size(), 201u);
  Maps()->Find("generateambientoclusionmap")->value = 1;
  Maps()->UserChanged("generateambientoclusionmap");
  EXPECT_EQ(bake.m_maps.options.generate[kBakeOcclusionMap], 1);
  Maps()->Find("hemisphere")->value = 1;
  Maps()->Find("coverage")->value = 0;
  Maps()->UserChanged("coverage");
  EXPECT_EQ(bake.m_maps.hemisphere, 1);
  EXPECT_TRUE(bake.m_maps.skylightDirections.empty());
}

TEST_F(BakeControlsTest, DummiesAreListedAndReloaded) {
  chooser.answers = {"/meshes/a.obj", "/meshes/b.obj"};
  Maps()->UserChanged("loadaodummy");
  Maps()->UserChanged("loadaodummy");
  EXPECT_EQ(Maps()->Find("dummylist")->items,
            std::vector<std::string>({"/meshes/a.obj", "/meshes/b.obj"}));
  EXPECT_EQ(Maps()->GetSelection("dummylist"), 0);
  EXPECT_EQ(TakeSteps(), std::vector<std::string>(2, "LoadOcclusionDummies"));
  EXPECT_NE(scene.NewLogText().find("Load aodummy from \n/meshes/a.obj\n"), std::string::npos);
  // The selected entry goes; the first is selected again.
  Maps()->SetSelection("dummylist", 1);
  Maps()->UserChanged("deleteaodummy");
  EXPECT_EQ(Maps()->Find("dummylist")->items, std::vector<std::string>({"/meshes/a.obj"}));
  EXPECT_EQ(Maps()->GetSelection("dummylist"), 0);
  // None selected: nothing removed, the dummies reloaded.
  Maps()->SetSelection("dummylist", -1);
  Maps()->UserChanged("deleteaodummy");
  EXPECT_EQ(Maps()->Find("dummylist")->items.size(), 1u);
  EXPECT_EQ(TakeSteps(), std::vector<std::string>(2, "LoadOcclusionDummies"));
  // An empty list: nothing at all.
  Maps()->SetSelection("dummylist", 0);
  Maps()->UserChanged("deleteaodummy");
  TakeSteps();
  Maps()->UserChanged("deleteaodummy");
  EXPECT_TRUE(TakeSteps().empty());
  // A cancelled dialog adds nothing.
  Maps()->UserChanged("loadaodummy");
  EXPECT_TRUE(Maps()->Find("dummylist")->items.empty());
}

TEST_F(BakeControlsTest, CloseEndsTheBakeWindow) {
  Maps()->ShowWindow(true);
  bake.m_display.bakeWindowOpen = 1;
  bake.m_cage.cageValid = 1;
  bake.m_cage.cageTriangles.resize(3);
  Maps()->UserChanged("close");
  EXPECT_FALSE(Maps()->shown);
  EXPECT_EQ(bake.m_display.bakeWindowOpen, 0);
  EXPECT_EQ(bake.m_cage.cageValid, 0);
  EXPECT_TRUE(bake.m_cage.cageTriangles.empty());
}

TEST_F(BakeControlsTest, ParameterWindowButtons) {
  Advanced()->ShowWindow(true);
  Advanced()->UserChanged("tsdone");
  EXPECT_FALSE(Advanced()->shown);
  Octree()->ShowWindow(true);
  Octree()->Find("maxtris")->value = 7;
  Octree()->Find("maxdivs")->value = 9;
  Octree()->UserChanged("defaultoctreeparams");
  EXPECT_EQ(Octree()->GetInt("maxtris"), 50);
  EXPECT_EQ(Octree()->GetInt("maxdivs"), 10000);
  EXPECT_TRUE(Octree()->shown);
  Octree()->UserChanged("doneoctreeparams");
  EXPECT_FALSE(Octree()->shown);
}

// The close box, Alt+F4 or Escape on each window: its own dismiss button.
TEST_F(BakeControlsTest, ACloseRequestPressesEachWindowsDismissButton) {
  struct Case {
    QvExtWindow* BakeWindows::*window;
    const char* button;
    const char* step;  // handed to the subdivision, else ""
  };
  const Case cases[] = {
      {&BakeWindows::generateMaps, "close", ""},
      {&BakeWindows::octreeParameters, "doneoctreeparams", ""},
      {&BakeWindows::advancedParameters, "tsdone", ""},
      {&BakeWindows::subdivisionParameters, "donesubdparams", "control donesubdparams"},
  };
  for (const Case& c : cases) {
    auto* w = static_cast<Table*>(bake.m_windows.*c.window);
    ASSERT_NE(w, nullptr) << c.button;
    EXPECT_EQ(w->GetDismissControl(), c.button);
    w->ShowWindow(true);
    bake.m_display.bakeWindowOpen = 1;
    TakeSteps();
    w->UserClosed();
    if (*c.step) {
      EXPECT_EQ(TakeSteps(), std::vector<std::string>({c.step}));
    } else {
      EXPECT_FALSE(w->shown) << c.button;
    }
    // Only Close ends the bake window.
    EXPECT_EQ(bake.m_display.bakeWindowOpen, c.window == &BakeWindows::generateMaps ? 0 : 1)
        << c.button;
  }
}

TEST_F(BakeControlsTest, SubdivisionParametersGoToTheSubdivision) {
  Table* subd = static_cast<Table*>(bake.m_windows.subdivisionParameters);
  subd->UserChanged("subd_smoothshade");
  subd->UserChanged("donesubdparams");
  EXPECT_EQ(TakeSteps(),
            std::vector<std::string>({"control subd_smoothshade", "control donesubdparams"}));
  Maps()->UserChanged("nothing_of_ours");
  EXPECT_TRUE(TakeSteps().empty());
}

// ---- "generate"
// --------------------------------------------------------------------------------------

TEST_F(BakeControlsTest, GenerateWithoutAReferenceSaysSoAndStops) {
  Maps()->UserChanged("generate");
  EXPECT_EQ(scene.messages, std::vector<std::string>({"Error: No reference mesh loaded."}));
  EXPECT_NE(scene.NewLogText().find("No reference mesh loaded.\n"), std::string::npos);
  EXPECT_TRUE(TakeSteps().empty());
}

TEST_F(BakeControlsTest, GenerateWithAnInvalidCagePreparesTheReferenceThenRefuses) {
  LoadReference();
  gatherResult = 0;
  Maps()->UserChanged("generate");
  EXPECT_EQ(TakeSteps(), std::vector<std::string>({"PrepareReference", "GatherCage"}));
  EXPECT_EQ(scene.messages, std::vector<std::string>({"Error: Mesh is NOT valid.\n"}));
  EXPECT_NE(scene.NewLogText().find("Mesh is NOT valid...\n"), std::string::npos);
}

TEST_F(BakeControlsTest, GenerateStopsWhenTheReferenceCannotBePrepared) {
  LoadReference();
  prepareResult = false;
  Maps()->UserChanged("generate");
  EXPECT_EQ(TakeSteps(), std::vector<std::string>({"PrepareReference"}));
  EXPECT_TRUE(scene.messages.empty());
}

TEST_F(BakeControlsTest, GenerateGathersTakesTheRuleAndSamplingAndBakes) {
  LoadReference();
  Maps()->SetSelection("intersectrule", 1);
  Maps()->SetSelection("samples", 2);
  Maps()->Find("generatecavitymap")->value = 1;
  Maps()->SetString("normalmapfile", "/maps/n.tga");
  bake.m_cage.cageDistance = 0.02f;
  Maps()->UserChanged("generate");
  EXPECT_EQ(TakeSteps(),
            std::vector<std::string>({"PrepareReference", "GatherCage", "GenerateMaps"}));
  EXPECT_EQ(bake.m_settings.intersectRule, 2);
  EXPECT_EQ(bake.m_settings.sampling, kBakeSamplingHigh);
  const std::string log = scene.NewLogText();
  const size_t rule = log.find(
      "Intersection rule: OUTSIDE CAGE\nSampling: HIGH\n"
      "Mesh is valid...\nGenerating maps...\nMaps created in  ");
  EXPECT_NE(rule, std::string::npos) << log;
  // No map file came from the stand-in generator.
  EXPECT_NE(log.find(" seconds (no map written)\ndone\n", rule), std::string::npos) << log;
  // The options are the window's.
  EXPECT_EQ(bake.m_maps.options.generate[kBakeCavityMap], 1);
  EXPECT_EQ(bake.m_maps.options.outputPath[kBakeNormalMap], "/maps/n.tga");
  EXPECT_FLOAT_EQ(bake.m_maps.options.cageDistance, 0.02f);
  EXPECT_EQ(bake.m_maps.options.sampling, kBakeSamplingHigh);
  // A second bake with the octree in place gathers again but prepares nothing.
  bake.m_reference.referenceOctree =
      std::shared_ptr<BakeOctree>(reinterpret_cast<BakeOctree*>(&bake), [](BakeOctree*) {});
  Maps()->UserChanged("generate");
  EXPECT_EQ(TakeSteps(), std::vector<std::string>({"GatherCage", "GenerateMaps"}));
  bake.m_reference.referenceOctree.reset();
}

TEST_F(BakeControlsTest, GenerateLogsTheDefaultRule) {
  LoadReference();
  Maps()->UserChanged("generate");
  const std::string log = scene.NewLogText();
  EXPECT_NE(log.find("Intersection rule: BOTH SIDES\nSampling: LOW\n"), std::string::npos) << log;
}

}  // namespace

namespace {

// The real steps over a uv quad just above a flat reference, the window's
// maps 32 x 32 texels.
class BakeQuadTest : public BakeControlsTest {
 protected:
  BakeQuadTest() { bake.m_steps = BakeSteps(); }  // the real gathering, preparation and generator
  void OpenOverAQuad() {
    scene.ReleaseReference();
    scene.m_reference = QvMakeGridModel(2, 2);
    scene.m_referenceLoaded = 1;
    const float corners[4][2] = {{0.5f, 0.5f}, {1.5f, 0.5f}, {1.5f, 1.5f}, {0.5f, 1.5f}};
    scene.m_vertices.clear();
    scene.m_uvs.clear();
    for (const auto& c : corners) {
      scene.m_vertices.emplace_back(c[0], c[1], 0.01f);
      QvUV uv;
      uv.u = c[0] - 0.5f;
      uv.v = c[1] - 0.5f;
      scene.m_uvs.push_back(uv);
    }
    QvFace face;
    face.numVerts = 4;
    for (int k = 0; k < 4; ++k) face.v[k] = face.uv[k] = k;
    scene.m_faces = {face};
    scene.m_numVertices = 4;
    scene.m_numUVs = 4;
    scene.m_numFaces = 1;
    ASSERT_TRUE(bake.OnCommand("genmaps"));
    EXPECT_EQ(bake.m_cage.cageValid, 1) << scene.LogText();
    scene.NewLogText();
    Maps()->SetSelection("width", 0);  // 32
    Maps()->SetSelection("height", 0);
  }
  QvTempDir dir;
};

// The whole road: "generate" from the window, the normal map written.
TEST_F(BakeQuadTest, GenerateBakesTheNormalMapOfAQuadOverAPlane) {
  OpenOverAQuad();
  const std::string normalMap = dir.Path("normal.tga");
  Maps()->SetString("normalmapfile", normalMap);
  Maps()->UserChanged("generate");
  const std::string log = scene.NewLogText();
  const size_t rule = log.find(
      "Intersection rule: BOTH SIDES\nSampling: LOW\nMesh is valid...\n"
      "Generating maps...\n");
  EXPECT_NE(rule, std::string::npos) << log;
  EXPECT_NE(log.find("Saved normal map as " + normalMap + "\n", rule), std::string::npos) << log;
  EXPECT_NE(log.find(" seconds (1 map written)\n", rule), std::string::npos) << log;
  EXPECT_TRUE(std::filesystem::is_regular_file(normalMap)) << log;
  EXPECT_TRUE(scene.messages.empty());
  // A flat reference under the cage: the centre texel points straight out,
  // (127, 127, 255), stored blue first after the 18-byte header.
  const std::string tga = ReadFileText(normalMap);
  const size_t centre = 18 + (16 * 32 + 16) * 3;
  ASSERT_GE(tga.size(), centre + 3);
  EXPECT_NEAR(static_cast<unsigned char>(tga[centre + 2]), 127, 1);
  EXPECT_NEAR(static_cast<unsigned char>(tga[centre + 1]), 127, 1);
  EXPECT_NEAR(static_cast<unsigned char>(tga[centre]), 255, 1);
}

// A custom reference that cannot be used stops the bake before any map
// file is touched: the maps baked before stay as they were and no new one
// appears. One box names the file and why, and says that "Use a custom
// reference mesh" was switched off; the next Generate bakes from the view's
// reference.
TEST_F(BakeQuadTest, ACustomReferenceThatCannotBeUsedWritesNoMapAndIsSwitchedOff) {
  OpenOverAQuad();
  const std::string normalMap = dir.Path("normal.tga");
  const std::string cavityMap = dir.Path("cavity.tga");
  const std::string bakedBefore = "the normal map baked before";
  Maps()->SetString("normalmapfile", normalMap);
  Maps()->SetString("cavitymapfile", cavityMap);
  Maps()->SetBool("generatecavitymap", true);
  for (const BakeUnusableReference& c : kBakeUnusableReferences) {
    SCOPED_TRACE(c.name);
    WriteFileText(normalMap, bakedBefore);
    std::filesystem::remove(cavityMap);
    const std::string path = WriteUnusableReference(dir, c);
    Maps()->SetBool("usecustomref", true);
    Maps()->SetString("reffile", path);
    scene.messages.clear();
    scene.NewLogText();
    Maps()->UserChanged("generate");
    EXPECT_EQ(ReadFileText(normalMap), bakedBefore);
    EXPECT_FALSE(std::filesystem::exists(cavityMap));
    const std::string message = UnusableReferenceMessage(path, c, true);
    EXPECT_EQ(scene.messages, std::vector<std::string>({"Error: " + message}));
    std::string log = scene.NewLogText();
    EXPECT_NE(log.find(message + "\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Generating maps...\n"), std::string::npos) << log;
    EXPECT_FALSE(Maps()->GetBool("usecustomref"));

    Maps()->UserChanged("generate");
    log = scene.NewLogText();
    EXPECT_NE(log.find("Source mesh has " + std::to_string(scene.m_reference->triangleCount) +
                       " triangles\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(" seconds (2 maps written)\n"), std::string::npos) << log;
    EXPECT_NE(ReadFileText(normalMap), bakedBefore);
    EXPECT_TRUE(std::filesystem::is_regular_file(cavityMap));
    EXPECT_EQ(scene.messages.size(), 1u);
  }
}

// A bake is timed without the boxes it shows: the box naming a map that
// could not be written comes up after the time is logged.
TEST_F(BakeQuadTest, TheBoxesOfABakeComeAfterItsTime) {
  OpenOverAQuad();
  const std::string normalMap = dir.Path("no folder/normal.tga");
  Maps()->SetString("normalmapfile", normalMap);
  Maps()->UserChanged("generate");
  ASSERT_EQ(scene.messages.size(), 1u);
  EXPECT_NE(scene.messages[0].find(normalMap), std::string::npos) << scene.messages[0];
  const std::string& before = scene.logAtMessages[0];
  const size_t time = before.find("Maps created in  ");
  ASSERT_NE(time, std::string::npos) << before;
  EXPECT_NE(before.find(" seconds (0 of 1 map written, 1 could not be written)\ndone\n", time),
            std::string::npos)
      << before.substr(time);
  EXPECT_TRUE(bake.m_maps.heldMessages.empty());
  EXPECT_EQ(bake.m_maps.holdMessages, 0);
  // Without the timing of "generate", a bake shows its boxes itself.
  scene.messages.clear();
  bake.GenerateMaps();
  EXPECT_EQ(scene.messages.size(), 1u);
}

}  // namespace

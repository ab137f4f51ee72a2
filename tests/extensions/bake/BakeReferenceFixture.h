// A Bake started on a test scene, with the controls its reference and
// occlusion-dummy preparation read: "usecustomref", "reffile" and
// "dummylist" of the Generate Maps window, "maxdivs" and "maxtris" of the
// octree window; and small mesh files written for a test.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "api/QvAPI.h"
#include "extensions/bake/Bake.h"
#include "extensions/bake/BakeOctree.h"
#include "fixtures/QvFixtures.h"
#include "fixtures/QvRecordingApiHost.h"

// A test scene that keeps the message boxes it is asked to show.
class BakeMessageScene : public QvTestScene {
 public:
  void OnShowMessage(const char* text, const char* caption) override {
    messages.emplace_back(text ? text : "", caption ? caption : "");
  }
  std::vector<std::pair<std::string, std::string>> messages;
};

class BakeReferenceTest : public ::testing::Test {
 protected:
  using Table = QvTableExtWindow;

  BakeReferenceTest() : host(&scene) {
    facade.SetHost(&host);
    scene.m_api = &facade;
    host.windows.panels["mainframe.xrc"] = [](Table& w) {
      w.Add("usecustomref", Table::kCheck);
      w.Add("reffile", Table::kText);
      w.Add("dummylist", Table::kList);
    };
    host.windows.panels["octreeparams.xrc"] = [](Table& w) {
      w.AddBar("maxdivs", 10000, 1, 100000);
      w.AddBar("maxtris", 50, 1, 1000);
    };
    bake.SetAPIAndName(&facade, "Bake");
    bake.Init();
    scene.NewLogText();
  }

  QvExtWindow& Maps() { return *bake.m_windows.generateMaps; }
  QvExtWindow& OctreeWindow() { return *bake.m_windows.octreeParameters; }

  // Writes text to a file of the test's folder and returns its path.
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dir.Path(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  void UseCustomReference(const std::string& path) {
    Maps().SetBool("usecustomref", true);
    Maps().SetString("reffile", path);
  }

  QvTempDir dir;
  BakeMessageScene scene;
  QvRecordingApiHost host;
  QvAPI facade;
  Bake bake;
};

// An OBJ text of the positions (x, y, z per vertex) and triangles (three
// 0-based corners each), all in the group named.
inline std::string ObjText(const std::vector<float>& positions, const std::vector<int>& triangles,
                           const std::string& group = "world") {
  std::string text = "g " + group + "\n";
  for (size_t i = 0; i + 2 < positions.size(); i += 3)
    text += "v " + std::to_string(positions[i]) + " " + std::to_string(positions[i + 1]) + " " +
            std::to_string(positions[i + 2]) + "\n";
  for (size_t i = 0; i + 2 < triangles.size(); i += 3)
    text += "f " + std::to_string(triangles[i] + 1) + " " + std::to_string(triangles[i + 1] + 1) +
            " " + std::to_string(triangles[i + 2] + 1) + "\n";
  return text;
}

// The facade over a test scene, its host a recording one (the main frame's
// side of the facade is tested with the frame, tests/app/frame_host_test.cpp).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "api/QvAPI.h"
#include "fixtures/QvFixtures.h"
#include "fixtures/QvRecordingApiHost.h"

class ApiTest : public ::testing::Test {
 protected:
  ApiTest() : host(&scene), api(&facade) {
    api->SetHost(&host);
    scene.m_api = api;
    NewLog();
  }
  // What was logged since the last call.
  std::string NewLog() { return scene.NewLogText(); }

  QvTestScene scene;
  QvRecordingApiHost host;
  QvAPI facade;
  QvAPI* api;
};

inline QvVertexView Vec(float x, float y, float z) {
  QvVertexView v;
  v.x = x;
  v.y = y;
  v.z = z;
  return v;
}

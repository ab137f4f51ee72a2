// A headless main frame over a test scene, with the host facade made as the
// frame's start-up makes it.
#pragma once

#include "api/QvAPI.h"
#include "app/QvFrameFixture.h"

class ApiTest : public FrameTest {
 protected:
  ApiTest() : api(frame.CreateHostFacade()) {}
  QvAPI* api;
};

inline QvVertexView Vec(float x, float y, float z) {
  QvVertexView v;
  v.x = x;
  v.y = y;
  v.z = z;
  return v;
}

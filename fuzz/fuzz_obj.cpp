// OBJ files: as a reference mesh (read, processed, its octree built and
// cast into) and as a scene imported over a reference.
#include "fuzz/QvFuzzSupport.h"
#include "fuzz/QvFuzzTarget.h"

QV_FUZZ_TARGET(obj) {
  const std::string path = QvFuzzWriteInput("input.obj", data, size);
  QvFuzzReferenceLoad(path);
  QvFuzzScene scene;
  scene.LoadReferenceMesh(QvFuzzReference().c_str(), 1);
  scene.MergeOBJ(path.c_str());
}

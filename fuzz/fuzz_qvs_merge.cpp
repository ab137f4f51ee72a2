// XML scene files merged into a scene that already holds a mesh, uvs and a
// symmetry plane over the reference.
#include "fuzz/QvFuzzSupport.h"
#include "fuzz/QvFuzzTarget.h"

QV_FUZZ_TARGET(qvs_merge) {
  const std::string& base = QvFuzzBaseScene();
  const std::string path = QvFuzzWriteInput("input.qvs", data, size);
  QvFuzzScene scene;
  scene.AddDefaultSymPlanes();
  scene.LoadScene(base.c_str());
  scene.MergeScene(path.c_str());
}

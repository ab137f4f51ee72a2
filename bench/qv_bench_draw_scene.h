// The scenes of Draw's benchmarks: a reference model the caller keeps, lent
// to a scene for one run, and the scene's own mesh far away from it.
#pragma once

#include "fixtures/QvFixtures.h"
#include "fixtures/QvMeshFixtures.h"
#include "fixtures/QvToolFixture.h"
#include "tools/Draw.h"

// The scene draws on `model` (octree built for a cube of the half width)
// and, unless side is 0, already holds a grid of side x side quads lifted
// by `lift` above it. Undo steps are not recorded: they copy the whole scene
// by design, and that cost is the history's own benchmark.
inline void QvLendReference(QvScene& scene, QvObjModel* model, float halfWidth, int side,
                            float lift) {
  scene.m_host = nullptr;
  scene.ReleaseReference();
  scene.m_reference = model;
  scene.m_referenceLoaded = 1;
  scene.m_octreeHalfWidth = halfWidth;
  scene.EnsureReferenceOctree();
  if (side <= 0) return;
  BuildQuadGrid(scene, side, side);
  for (QvVertex& v : scene.m_vertices) v.z += lift;
}

// Gives the model back before the scene goes, which would delete it.
inline void QvTakeBackReference(QvScene& scene) {
  scene.m_reference = nullptr;
  scene.ReleaseReference();
}

// Draw's panel with the given sample counts; distances in steps of 0.01.
inline void QvDrawBenchOptions(QvTableOptions& options, int points, int sweepSteps) {
  options.AddSpin("numpoints", points, 2, 1000);
  options.AddSpin("sweepsteps", sweepSteps, 2, 1000);
  options.AddSpin("treshold", 100, 1, 10000);
  options.AddSpin("mergetreshold", 10, 1, 10000);
}

/*
 * Caches the occlusion dummies as one compiled display list, keyed by the revision number of the
 * loaded dummies. Drawing syncs the list first, so the triangles are walked again only when that
 * revision has changed.
 */
#include "extensions/bake/gui/BakeDummyDisplay.h"

#include <GL/glew.h>

#include <vector>

#include "api/QvAPI.h"
#include "extensions/bake/Bake.h"

void BakeDeleteDummyList(Bake& bake) {
  BakeDisplayState& d = bake.m_display;
  if (d.dummyList != 0) glDeleteLists(d.dummyList, 1);
  d.dummyList = 0;
  d.dummyListExists = 0;
}

void BakeSyncDummyList(Bake& bake) {
  BakeDisplayState& d = bake.m_display;
  if (d.dummyListRevision == bake.m_reference.dummyRevision) return;
  BakeDeleteDummyList(bake);
  // Recorded before the early returns, so an empty set or a failed glGenLists is not tried again
  // at each draw, only after the revision changes.
  d.dummyListRevision = bake.m_reference.dummyRevision;
  const std::vector<BakeTriangle>& triangles = bake.DummyTriangles();
  if (triangles.empty()) return;
  d.dummyList = glGenLists(1);
  if (d.dummyList == 0) return;
  glNewList(d.dummyList, GL_COMPILE);
  glBegin(GL_TRIANGLES);
  for (const BakeTriangle& t : triangles)
    for (const BakeVec3& p : t.position) glVertex3f(p.x, p.y, p.z);
  glEnd();
  glEndList();
  d.dummyListExists = 1;
}

void BakeDrawDummies(Bake& bake) {
  BakeSyncDummyList(bake);
  const BakeDisplayState& d = bake.m_display;
  if (!d.showDummies || !d.dummyListExists) return;
  glColor3f(0.0f, 0.0f, 0.0f);
  glDisable(GL_LIGHTING);
  glDisable(GL_BLEND);
  if (bake.m_api) bake.m_api->UseShader(nullptr);
  glCallList(d.dummyList);
}

// The cage in the 3D view while the bake window is open: its triangles
// pushed out along their corner normals by the cage distance, lit grey, with
// their wire and the tangent frames of the corners. Three display lists are
// compiled on the first drawing after the cage was rebuilt; lists of older
// cages are released here, in the view's context.
#include <GL/glew.h>

#include "api/QvAPI.h"
#include "extensions/bake/Bake.h"
#include "view/gui/QvGLPixels.h"

namespace {

// The corner pushed out along its normal by the cage distance.
BakeVec3 Offset(const BakeTriangle& t, int k, float distance) {
  return BakeVec3{t.position[k].x + distance * t.normal[k].x,
                  t.position[k].y + distance * t.normal[k].y,
                  t.position[k].z + distance * t.normal[k].z};
}

void Vertex(const BakeVec3& p) { glVertex3f(p.x, p.y, p.z); }

// Lines from every corner along one of its vectors, 0.01 of its length.
void FrameLines(const BakeTriangle& t, const BakeVec3 (&vectors)[3], float distance) {
  for (int k = 0; k < 3; ++k) {
    const BakeVec3 q = Offset(t, k, distance);
    Vertex(q);
    glVertex3f(q.x + 0.01f * vectors[k].x, q.y + 0.01f * vectors[k].y, q.z + 0.01f * vectors[k].z);
  }
}

void CompileCageLists(const std::vector<BakeTriangle>& cage, float d, const BakeDisplayState& s) {
  glNewList(s.cageList, GL_COMPILE);
  glBegin(GL_TRIANGLES);
  for (const BakeTriangle& t : cage) {
    for (int k = 0; k < 3; ++k) {
      glNormal3f(t.normal[k].x, t.normal[k].y, t.normal[k].z);
      glTexCoord2f(t.uv[k].u, t.uv[k].v);
      Vertex(Offset(t, k, d));
    }
  }
  glEnd();
  glEndList();

  glNewList(s.cageWireList, GL_COMPILE);
  glBegin(GL_TRIANGLES);
  for (const BakeTriangle& t : cage)
    for (int k = 0; k < 3; ++k) Vertex(Offset(t, k, d));
  glEnd();
  glEndList();

  glNewList(s.cageFramesList, GL_COMPILE);
  glBegin(GL_LINES);
  for (const BakeTriangle& t : cage) {
    glColor3f(1.0f, 0.0f, 0.0f);
    FrameLines(t, t.tangent, d);
    glColor3f(0.0f, 1.0f, 0.0f);
    FrameLines(t, t.bitangent, d);
    glColor3f(0.0f, 0.0f, 1.0f);
    FrameLines(t, t.normal, d);
  }
  glEnd();
  glEndList();
}

}  // namespace

void Bake::DrawCage() {
  BakeDisplayState& s = m_display;
  for (const unsigned int list : m_cage.retiredCageLists)
    if (list) glDeleteLists(list, 1);
  m_cage.retiredCageLists.clear();

  // An invalid cage, or one the scene has left behind, draws nothing.
  if (!CageDrawable()) return;
  if (!s.cageListsExist) {
    const GLuint first = glGenLists(3);
    if (first == 0) return;
    s.cageList = first;
    s.cageWireList = first + 1;
    s.cageFramesList = first + 2;
    CompileCageLists(m_cage.cageTriangles, m_cage.cageDistance, s);
    s.cageListsExist = 1;
  }

  if (s.showCage) {
    const GLfloat grey[4] = {0.1f, 0.1f, 0.1f, 1.0f};
    glEnable(GL_LIGHT0);
    glEnable(GL_BLEND);
    glLightfv(GL_LIGHT0, GL_AMBIENT, grey);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, grey);
    glMaterialfv(GL_BACK, GL_DIFFUSE, grey);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, grey);
    glMaterialfv(GL_FRONT, GL_AMBIENT, grey);
    glEnable(GL_LIGHTING);
    glShadeModel(GL_SMOOTH);
    glColor3f(0.5f, 0.5f, 0.5f);
    if (m_api) m_api->UseShader(nullptr);
    // The fill stands a little behind its own wire: drawn at the same
    // depths, the two would share the wire's pixels and the wire break up.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 1.0f);
    glCallList(s.cageList);
    glDisable(GL_POLYGON_OFFSET_FILL);
    if (s.showCageWire) {
      glDisable(GL_LIGHTING);
      glDisable(GL_LIGHT0);
      QvGLLineWidth(1.0f);
      glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
      glEnable(GL_POLYGON_OFFSET_LINE);
      glPolygonOffset(-0.1f, -1.0f);
      glColor3f(0.7f, 0.7f, 0.7f);
      glCallList(s.cageWireList);
      glDisable(GL_POLYGON_OFFSET_LINE);
      glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
      glEnable(GL_LIGHTING);
    }
  }
  if (s.showVertexTangents) {
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    QvGLLineWidth(1.0f);
    glEnable(GL_POLYGON_OFFSET_LINE);
    glPolygonOffset(-0.1f, -1.0f);
    glCallList(s.cageFramesList);
    glDisable(GL_POLYGON_OFFSET_LINE);
    glEnable(GL_LIGHTING);
  }
}

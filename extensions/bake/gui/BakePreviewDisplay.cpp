/*
 * Carries the bake's subdivision preview to OpenGL along two paths. The installed callbacks make
 * the view's context current, then turn a batch of positions, normals and 16-bit indices into
 * three buffer objects, or delete one. The render path reads the state those uploads leave behind:
 * smooth shading draws the buffers, flat shading sends the subdivided faces straight from memory,
 * and the wire follows the surface.
 */
#include "extensions/bake/gui/BakePreviewDisplay.h"

#include <GL/glew.h>

#include <string>

#include "api/QvAPI.h"
#include "extensions/bake/Bake.h"
#include "extensions/bake/BakePreviewBatches.h"
#include "view/gui/Qv3DGLCanvas.h"
#include "view/gui/QvGLPixels.h"

namespace {

// Where pass 5 writes the counts, in pixels from the view's top left.
constexpr float kCountsX = 180.0f;
constexpr float kVertexCountY = 50.0f;
constexpr float kFaceCountY = 90.0f;

Qv3DGLCanvas* CanvasOf(const Bake& bake) { return bake.m_api ? bake.m_api->GetCanvas() : nullptr; }

// Leaves the target unbound afterwards, so vertex pointers set elsewhere are not taken as offsets
// into this buffer. With zero bytes the buffer is still made, with null as its data.
unsigned int MakeBuffer(GLenum target, const void* data, size_t bytes) {
  GLuint name = 0;
  glGenBuffers(1, &name);
  glBindBuffer(target, name);
  glBufferData(target, static_cast<GLsizeiptr>(bytes), bytes ? data : nullptr, GL_STATIC_DRAW);
  glBindBuffer(target, 0);
  return name;
}

// Writes the names in the order positions, normals, indices. Where glGenBuffers is not loaded,
// names stays as the caller passed it.
void UploadBatch(const BakePreviewBatch& batch, unsigned int names[3]) {
  if (!glGenBuffers) return;
  names[0] =
      MakeBuffer(GL_ARRAY_BUFFER, batch.positions.data(), batch.positions.size() * sizeof(float));
  names[1] =
      MakeBuffer(GL_ARRAY_BUFFER, batch.normals.data(), batch.normals.size() * sizeof(float));
  names[2] = MakeBuffer(GL_ELEMENT_ARRAY_BUFFER, batch.indices.data(),
                        batch.indices.size() * sizeof(uint16_t));
}

void DrawSmooth(const BakeDisplayState& d) {
  for (int b = 0; b < d.previewBatchCount; ++b) {
    const size_t i = static_cast<size_t>(b);
    // A zero name means there is no buffer to draw from; binding 0 would turn the null pointers
    // below into client-memory addresses.
    if (!d.previewVertexBuffers[i] || d.previewTriangleCounts[i] <= 0) continue;
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, d.previewVertexBuffers[i]);
    // With a buffer bound, null means offset 0 in it. The pointer call captures the buffer bound
    // at that moment, so each bind must come before its own pointer call.
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, d.previewNormalBuffers[i]);
    glNormalPointer(GL_FLOAT, 0, nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.previewIndexBuffers[i]);
    // Three indices per triangle: 200 triangles draw 600. Being 16-bit, they reach only vertices 0
    // to 65535 of the batch.
    glDrawElements(GL_TRIANGLES, 3 * d.previewTriangleCounts[i], GL_UNSIGNED_SHORT, nullptr);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
  }
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void DrawFlat(const BakeSubdivisionState& s) {
  const size_t n = s.subdVertices.size();
  glBegin(GL_QUADS);
  for (size_t i = 0; i < s.subdFaces.size(); ++i) {
    const QvSubdivFace& f = s.subdFaces[i];
    if (f.count != 4) continue;
    bool inside = true;
    // All four corners are checked before one is sent: inside glBegin a partial quad would shift
    // the grouping of the vertices after it.
    for (int k = 0; k < 4; ++k) inside = inside && f.vertices[k] >= 0 && size_t(f.vertices[k]) < n;
    if (!inside) continue;
    if (i < s.subdFaceNormals.size())
      glNormal3f(s.subdFaceNormals[i].x, s.subdFaceNormals[i].y, s.subdFaceNormals[i].z);
    for (int k = 0; k < 4; ++k) {
      const QvSubdivVertex& v = s.subdVertices[static_cast<size_t>(f.vertices[k])];
      glVertex3f(v.x, v.y, v.z);
    }
  }
  glEnd();
}

void DrawWire(const BakeSubdivisionState& s) {
  const size_t n = s.subdVertices.size();
  // Unlit, so the lines take the glColor3f below rather than a shaded material colour.
  glDisable(GL_LIGHTING);
  glDisable(GL_LIGHT0);
  QvGLLineWidth(1.0f);
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  glEnable(GL_POLYGON_OFFSET_LINE);
  glPolygonOffset(-10.0f, -10.0f);
  glColor3f(0.3f, 0.2f, 0.0f);
  glBegin(GL_LINES);
  for (const QvSubdivEdge& e : s.subdWireEdges) {
    // An edge with a bad end is dropped whole, since a lone vertex would pair with the next edge's
    // first.
    if (e.a < 0 || e.b < 0 || size_t(e.a) >= n || size_t(e.b) >= n) continue;
    const QvSubdivVertex& a = s.subdVertices[static_cast<size_t>(e.a)];
    const QvSubdivVertex& b = s.subdVertices[static_cast<size_t>(e.b)];
    glVertex3f(a.x, a.y, a.z);
    glVertex3f(b.x, b.y, b.z);
  }
  glEnd();
  glDisable(GL_POLYGON_OFFSET_LINE);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glEnable(GL_LIGHTING);
}

void DrawSurface(Bake& bake, Qv3DGLCanvas& view) {
  const BakeSubdivisionState& s = bake.m_subdivision;
  const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  const GLfloat clay[4] = {0.74f, 0.63f, 0.52f, 1.0f};
  glEnable(GL_LIGHT0);
  glEnable(GL_BLEND);
  glLightfv(GL_LIGHT0, GL_AMBIENT, black);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
  glMaterialfv(GL_FRONT, GL_DIFFUSE, clay);
  glMaterialfv(GL_FRONT, GL_AMBIENT, black);
  glEnable(GL_LIGHTING);
  glShadeModel(GL_SMOOTH);
  glColor3f(0.5f, 0.5f, 0.5f);
  view.UseProgram(0);
  // The surface stands a little behind its wire; what the view draws after
  // it keeps its own depths.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.0f, 1.0f);
  if (s.subdSmoothShade)
    DrawSmooth(bake.m_display);
  else
    DrawFlat(s);
  glDisable(GL_POLYGON_OFFSET_FILL);
  if (s.previewWire && !s.subdWireEdges.empty()) DrawWire(s);
}

}  // namespace

void QvInstallBakePreviewDisplay(Bake& bake) {
  // The buffers live in the view's context; without it (the window not
  // shown) nothing is made, and nothing is deleted.
  bake.m_display.uploadPreviewBatch = [&bake](const BakePreviewBatch& batch,
                                              unsigned int names[3]) {
    Qv3DGLCanvas* view = CanvasOf(bake);
    if (view && view->MakeCurrent()) UploadBatch(batch, names);
  };
  bake.m_display.deletePreviewBuffer = [&bake](unsigned int name) {
    Qv3DGLCanvas* view = CanvasOf(bake);
    if (!view || !glDeleteBuffers || !view->MakeCurrent()) return;
    GLuint id = name;
    glDeleteBuffers(1, &id);
  };
}

void BakeRenderPreview(Bake& bake, int pass) {
  if (!bake.m_subdivision.previewShown) return;
  Qv3DGLCanvas* view = CanvasOf(bake);
  if (!view) return;
  if (pass == 1) DrawSurface(bake, *view);
  if (pass == 5) {
    glDisable(GL_LIGHTING);
    glColor3f(0.0f, 1.0f, 1.0f);
    const BakeSubdivisionState& s = bake.m_subdivision;
    // m_api needs no null check here: CanvasOf returns a view only through a non-null m_api.
    bake.m_api->DrawText(std::to_string(s.subdVertices.size()).c_str(), kCountsX, kVertexCountY);
    bake.m_api->DrawText(std::to_string(s.subdFaces.size()).c_str(), kCountsX, kFaceCountY);
  }
}

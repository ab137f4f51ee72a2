// One frame of the view: background, camera, reference, grid, the render
// passes of the tool and the extensions, the faces, the net, the overlay.
#include <GL/glew.h>  // before any other GL header

#include <algorithm>
#include <cstring>
#include <new>

#include "geometry/QvObjModel.h"
#include "view/QvCamera.h"
#include "view/QvExtension.h"
#include "view/QvTool.h"
#include "view/QvViewText.h"
#include "view/gui/Qv3DGLCanvas.h"
#include "view/gui/QvGLPixels.h"

namespace {

// Scales bytes to GL's 0 to 1 range, so 51 becomes 0.2; out must have room for four floats.
void Colour4(const QvColour& c, float alpha, GLfloat* out) {
  out[0] = static_cast<float>(c.r) / 255.0f;
  out[1] = static_cast<float>(c.g) / 255.0f;
  out[2] = static_cast<float>(c.b) / 255.0f;
  out[3] = alpha;
}

// Every attribute group, as the render passes save them.
constexpr GLbitfield kAllAttributes = 0xFFFFF;

}  // namespace

// ---- light and material ---------------------------------------------------------

// The light takes the ambient colour and the given diffuse colour; front
// faces get the same as their material, back faces a dark diffuse.
void Qv3DGLCanvas::ApplyLightAndMaterial(const QvColour& diffuse) {
  GLfloat c[4];
  Colour4(m_materialAmbient, 1.0f, c);
  glLightfv(GL_LIGHT0, GL_AMBIENT, c);
  glMaterialfv(GL_FRONT, GL_AMBIENT, c);
  Colour4(diffuse, 1.0f, c);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, c);
  glMaterialfv(GL_FRONT, GL_DIFFUSE, c);
  const GLfloat backDiffuse[] = {0.1f, 0.1f, 0.1f, 1.0f};
  glMaterialfv(GL_BACK, GL_DIFFUSE, backDiffuse);
  // At zero, the shininess and specular already set in GL stay in force.
  if (m_shininess > 0) {
    // A percentage mapped to GL's range: 50 gives 64, and 100 gives 128, the largest exponent GL
    // accepts.
    glMaterialf(GL_FRONT, GL_SHININESS, m_shininess / 100.0f * 128.0f);
    Colour4(m_materialSpecular, 1.0f, c);
    glMaterialfv(GL_FRONT, GL_SPECULAR, c);
  }
}

// ---- camera --------------------------------------------------------------------

void Qv3DGLCanvas::ApplyCameraProjection(float farPlane) {
  // Returns with the model-view matrix current; DrawScene's glPushMatrix straight after relies on
  // that.
  const QvCamera camera = Camera();
  float m[16];
  camera.ProjectionMatrix(farPlane, m);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(m);
  glMatrixMode(GL_MODELVIEW);
}

void Qv3DGLCanvas::ApplyCameraModelview() {
  float m[16];
  Camera().ModelviewMatrix(m);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(m);
}

// ---- passes ----------------------------------------------------------------------

void Qv3DGLCanvas::RenderPass(int pass) {
  // The push and pop keep a tool's state changes out of the rest of the frame. They cover the
  // matrix mode but not the contents of the matrices, so a Render that changes a matrix has to
  // restore it itself.
  if (m_tool && !m_toolInputOff) {
    glPushAttrib(kAllAttributes);
    m_tool->Render(pass);
    glPopAttrib();
  }
  if (m_extensions) {
    glPushAttrib(kAllAttributes);
    for (QvExtension* e : *m_extensions) {
      // A pair for each extension, so that every one starts from the same state, whatever the one
      // before it set.
      glPushAttrib(kAllAttributes);
      e->Render(pass);
      glPopAttrib();
    }
    glPopAttrib();
  }
}

// ---- frame --------------------------------------------------------------------------

void Qv3DGLCanvas::DrawScene() {
  // 1. Frame set-up.
  m_groupVisible = QvGroupVisibility(*this);
  // DrawFaces counts up from here and DrawHUD shows the result, so the reset must come before
  // both.
  m_selectedFaceCount = 0;
  // GL clamps this to 1.0, the far end of the depth range.
  glClearDepth(50.0);
  const wxSize client = GetClientSize();
  m_viewportWidth = client.x;
  m_viewportHeight = client.y;
  // The camera and the overlay count window pixels; the drawable may have
  // more (a scaled desktop), and the viewport covers all of it.
  UpdatePixelScale();
  SetDrawableViewport();

  glClearColor(QvViewSettings::m_backgroundColour.r / 255.0f,
               QvViewSettings::m_backgroundColour.g / 255.0f,
               QvViewSettings::m_backgroundColour.b / 255.0f, 0.0f);
  if (m_backfaceCulling)
    glEnable(GL_CULL_FACE);
  else
    glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glFrontFace(GL_CCW);
  // Without two-sided lighting the dark back material set by ApplyLightAndMaterial would have no
  // effect.
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  ApplyLightAndMaterial(m_materialDiffuse1);

  ApplyCameraProjection(QvCamera::kFarDraw);
  // Saves the model-view matrix as it was before the camera; step 5 pops it.
  glPushMatrix();
  glLoadIdentity();
  glEnable(GL_LIGHT0);
  glEnable(GL_LIGHTING);
  glDisable(GL_POLYGON_SMOOTH);
  glDisable(GL_POINT_SMOOTH);
  glDisable(GL_LINE_SMOOTH);
  glHint(GL_POLYGON_SMOOTH_HINT, GL_FASTEST);
  glHint(GL_POINT_SMOOTH_HINT, GL_FASTEST);
  glHint(GL_LINE_SMOOTH_HINT, GL_FASTEST);
  glShadeModel(GL_SMOOTH);
  ApplyCameraModelview();

  // 2. Reference.
  if (!m_refWire) {
    DrawReferenceMesh();
  } else {
    glDisable(GL_LIGHTING);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glEnable(GL_POLYGON_OFFSET_LINE);
    // Negative offsets draw the lines slightly nearer than the surface they lie on. The offset is
    // enabled for line mode only and switched off again below.
    glPolygonOffset(-0.1f, -1.0f);
    DrawReferenceMesh();
    glDisable(GL_POLYGON_OFFSET_LINE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_LIGHTING);
  }

  // 3. Grid.
  DrawGrid();

  // 4. Passes 1 to 3.
  if (m_shadersOn) UseProgram(m_alphaMeshProgram);
  RenderPass(1);
  // Dropping the depths here keeps the reference, the grid and pass 1 from hiding what pass 2 and
  // later steps draw.
  if (m_seeThrough) glClear(GL_DEPTH_BUFFER_BIT);
  RenderPass(2);
  // Pass 3 runs on the fixed pipeline, unlike passes 1 and 2, which have the alpha mesh program
  // when shaders are on.
  if (m_shadersOn) UseProgram(0);
  glDisable(GL_BLEND);
  glDisable(GL_LIGHT0);
  glDisable(GL_LIGHTING);
  RenderPass(3);

  // 5. Back to the saved model-view for the new mesh.
  glMatrixMode(GL_MODELVIEW);
  // The camera is gone from the model-view matrix after this, so the faces, the net or the
  // fallback branch below must load it again before pass 4.
  glPopMatrix();
  glEnable(GL_LIGHT0);
  glEnable(GL_LIGHTING);
  if (m_referenceLoaded && m_viewRef)
    glEnable(GL_BLEND);
  else
    glDisable(GL_BLEND);
  // Takes the highlight off the front material. DrawFaces brings it back through
  // ApplyLightAndMaterial when m_viewRef is off and m_shininess is above zero.
  glMaterialf(GL_FRONT, GL_SHININESS, 1.0f);
  const GLfloat noSpecular[] = {0.0f, 0.0f, 0.0f, 1.0f};
  glMaterialfv(GL_FRONT, GL_SPECULAR, noSpecular);

  // 6. Faces.
  if (m_viewMesh && m_numFaces > 0) DrawFaces();

  // 7. Net.
  if (m_viewNet) {
    // Restores the state after the net, but not the matrices: the camera loaded here stays in
    // place for pass 4.
    glPushAttrib(kAllAttributes);
    if (m_shadersOn) UseProgram(m_alphaMeshProgram);
    glLoadIdentity();
    ApplyCameraModelview();
    // DrawNet ends with program 0 when shaders are on, so the normals below are drawn by the fixed
    // pipeline.
    DrawNet();
    if (m_showNormals) {
      glColor4f(0.0f, 1.0f, 1.0f, 1.0f);
      glBegin(GL_LINES);
      for (int i = 0; i < m_numVertices; ++i) {
        const QvVertex& v = m_vertices[i];
        glVertex3f(v.x, v.y, v.z);
        glVertex3f(v.x + v.nx / 20.0f, v.y + v.ny / 20.0f, v.z + v.nz / 20.0f);
      }
      glEnd();
    }
    glPopAttrib();
  } else if (!(m_viewMesh && m_numFaces > 0)) {
    // Pass 4 still draws in scene coordinates when neither the faces nor
    // the net set up the camera.
    glLoadIdentity();
    ApplyCameraModelview();
  }

  // 8. Pass 4.
  RenderPass(4);

  // 9. Screen space.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // One unit is one window pixel with the origin at the bottom left: in an 800 by 600 window the
  // top right corner is (800, 600). Positions counted from the top, such as the pointer's, must
  // therefore be turned over as height minus y.
  glOrtho(0, m_viewportWidth, 0, m_viewportHeight, -100, 100);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_LIGHT0);
  glDisable(GL_LIGHTING);
  QvGLLineWidth(2.0f);
  RenderPass(5);
  // DrawFaces leaves this offset on through passes 4 and 5; it must be off before the next frame
  // fills the reference.
  glDisable(GL_POLYGON_OFFSET_FILL);

  // 10. Overlay.
  DrawHUD();

  // 11. Axis cross.
  glPushMatrix();
  // The cross stands 30 pixels in from the right and bottom edges. It takes only the two view
  // rotations, so zooming or panning does not move it.
  glTranslatef(static_cast<float>(m_viewportWidth - 30), 30.0f, 1.0f);
  // GL applies the later rotation to the vertices first: the turn about Y, then the tilt about X.
  glRotatef(static_cast<float>(m_rotX), 1.0f, 0.0f, 0.0f);
  glRotatef(static_cast<float>(m_rotY), 0.0f, 1.0f, 0.0f);
  glBegin(GL_LINES);
  glColor3f(0.0f, 1.0f, 0.0f);
  glVertex3f(0, 0, 0);
  glVertex3f(0, 20, 0);
  glColor3f(1.0f, 0.0f, 0.0f);
  glVertex3f(0, 0, 0);
  glVertex3f(20, 0, 0);
  glColor3f(0.0f, 0.0f, 1.0f);
  glVertex3f(0, 0, 0);
  glVertex3f(0, 0, 20);
  glEnd();
  glPopMatrix();

  // 12.
  m_groupVisible.clear();
  ++m_frameCount;
}

// Draws a floor of lines at y = -1. Lighting is switched off and not restored, so passes 1 and 2
// start unlit as well; DrawScene turns it on again before the faces.
void Qv3DGLCanvas::DrawGrid() {
  glPolygonMode(GL_FRONT, GL_FILL);
  glDisable(GL_LIGHT0);
  glDisable(GL_LIGHTING);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  QvGLLineWidth(0.05f);
  glColor3f(m_gridColour.r / 255.0f, m_gridColour.g / 255.0f, m_gridColour.b / 255.0f);
  if (m_showGrid && m_rotX < 180.0) {
    // 21 lines each way, 0.3 apart: k = 0 lies at -3, k = 10 at 0 and k = 20 at 3. The two through
    // the middle are wider.
    for (int k = 0; k <= 20; ++k) {
      const float x = -3.0f + 0.3f * static_cast<float>(k);
      // Set outside glBegin, where GL does not accept a width change; hence one glBegin for each
      // k.
      QvGLLineWidth(k == 10 ? 1.0f : 0.05f);
      glBegin(GL_LINES);
      glVertex3f(x, -1.0f, -3.0f);
      glVertex3f(x, -1.0f, 3.0f);
      glVertex3f(-3.0f, -1.0f, x);
      glVertex3f(3.0f, -1.0f, x);
      glEnd();
    }
  }
  glDisable(GL_BLEND);
}

// The lit counterpart of glColor: with lighting on, GL takes the colour from the material unless
// colour material is enabled. DrawFaces sets both for flat faces, so they suit either state.
void Qv3DGLCanvas::SetFaceMaterial(const QvColour& diffuse) {
  GLfloat c[4];
  Colour4(diffuse, 1.0f, c);
  glMaterialfv(GL_FRONT, GL_DIFFUSE, c);
}

// Works in two loops. The first settles each face's visibility, centre and depth and records them
// in a table; the second draws from that table. With m_viewRef the faces are unlit, in the mesh
// colour and its alpha, and sorted by depth; without it they are lit, unblended and left in index
// order.
void Qv3DGLCanvas::DrawFaces() {
  if (m_shadersOn) UseProgram(0);
  // Pushes the filled faces back a little, so that the net's lines in the same planes are not lost
  // behind them.
  glPolygonOffset(1.0f, 2.0f);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glEnable(GL_CULL_FACE);
  glDisable(GL_LIGHT0);
  glDisable(GL_LIGHTING);

  if (!m_viewRef) {
    if (m_shadersOn) {
      UseProgram(m_fastShadeProgram);
      if (!m_pixelShade) UseProgram(0);
    }
    glDisable(GL_BLEND);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    ApplyLightAndMaterial(m_materialDiffuse2);
  }

  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  if (m_seeThrough) glClear(GL_DEPTH_BUFFER_BIT);
  glLoadIdentity();
  ApplyCameraModelview();
  // Computed once, because the camera does not change while the centres are projected.
  const QvCameraFrame frame = Camera().Frame(QvCamera::kFarDraw);

  std::vector<QvFaceDepth> table;
  try {
    // A face of -1 marks an entry as unfilled, and the drawing loop skips it.
    table.assign(static_cast<size_t>(m_numFaces), QvFaceDepth{-1, -1.0f});
  } catch (const std::bad_alloc&) {
    // Without the table the faces can be neither recorded nor sorted: this
    // frame draws none of them.
    Log("Fatal memory allocation error");
    ShowMessage("Fatal memory allocation error");
    return;
  }
  // Zero means that no group is active, and then no face is tinted.
  const int active = GetActiveGroup();
  m_visibleFaceCount = 0;
  bool centresMoved = false;
  auto groupVisible = [this](int group) {
    // A group outside the table, such as -1, counts as visible, and so does every group when the
    // table is empty.
    if (group < 0 || group >= static_cast<int>(m_groupVisible.size())) return 1;
    return m_groupVisible[group];
  };
  for (int i = 0; i < m_numFaces; ++i) {
    QvFace& f = m_faces[i];
    // Filled in before the visibility test, so a hidden face still has a valid entry with depth
    // -1.
    table[i] = QvFaceDepth{i, -1.0f};
    f.depth = -1.0f;
    f.visible = groupVisible(f.group);
    if (!f.visible) continue;
    ++m_visibleFaceCount;
    // Any count other than 4 is handled as a triangle, here and in the drawing loop.
    const int n = f.numVerts == 4 ? 4 : 3;
    float cx = 0.0f, cy = 0.0f, cz = 0.0f;
    for (int k = 0; k < n; ++k) {
      const QvVertex& v = m_vertices[f.v[k]];
      cx += v.x;
      cy += v.y;
      cz += v.z;
    }
    // The mean of the corners: x values 0, 1, 1 and 0 give 0.5. The comparison below reads three
    // floats starting at f.cx, so cx, cy and cz must stay adjacent floats in QvFace.
    const float centre[3] = {cx / n, cy / n, cz / n};
    // A centre that moved makes the spatial index rebuild its face grid.
    if (std::memcmp(centre, &f.cx, sizeof centre) != 0) centresMoved = true;
    f.cx = centre[0];
    f.cy = centre[1];
    f.cz = centre[2];
    double wx, wy, wz;
    // A centre that cannot be projected keeps the depth -1, yet its face is still drawn.
    if (QvCamera::ProjectGL(frame, f.cx, f.cy, f.cz, wx, wy, wz)) {
      f.depth = static_cast<float>(wz);
      table[i].depth = f.depth;
    }
    if (m_showNormals) {
      // The line needs its plain colour, so lighting goes off and comes back only if it was on.
      const GLboolean lit = glIsEnabled(GL_LIGHTING);
      glDisable(GL_LIGHTING);
      glColor4f(0.0f, 1.0f, 1.0f, 1.0f);
      glBegin(GL_LINES);
      glVertex3f(f.cx, f.cy, f.cz);
      glVertex3f(f.cx + f.normal[0] / 20.0f, f.cy + f.normal[1] / 20.0f,
                 f.cz + f.normal[2] / 20.0f);
      glEnd();
      if (lit) glEnable(GL_LIGHTING);
    }
  }
  // Only the face grid: a redraw after every brush dab must not make the
  // index rebuild its vertex grid.
  if (centresMoved) SpatialIndex().FaceCentresMoved();

  float r = 1.0f, g = 1.0f, b = 1.0f, alpha = 1.0f;
  if (m_viewRef) {
    // The drawing loop walks the table from its end, so this order decides which face is blended
    // over which.
    QvSortByDepth(table);
    r = m_meshColour.r / 255.0f;
    g = m_meshColour.g / 255.0f;
    b = m_meshColour.b / 255.0f;
    // A mesh alpha of 51 gives 0.2; without m_viewRef alpha stays 1.
    alpha = m_meshAlpha / 255.0f;
  }
  const float sr = m_selMeshColour.r / 255.0f, sg = m_selMeshColour.g / 255.0f,
              sb = m_selMeshColour.b / 255.0f;

  for (int e = m_numFaces - 1; e >= 0; --e) {
    const int i = table[e].face;
    if (i < 0) continue;
    const QvFace& f = m_faces[i];
    if (!f.visible) continue;
    const int n = f.numVerts == 4 ? 4 : 3;
    if (!m_smoothShade) {
      glShadeModel(GL_FLAT);
      // Faces outside the active group keep their red but lose part of green and blue, and most of
      // their opacity: white at alpha 0.5 becomes (1, 0.7, 0.7) at 0.2.
      const bool tinted = active && f.group != active;
      const float k = tinted ? 0.7f : 1.0f;
      const float a = tinted ? 0.4f * alpha : alpha;
      if (f.selected) {
        glColor4f(sr, k * sg, k * sb, a);
        SetFaceMaterial(m_selMeshColour);
        // Hidden faces were skipped above, so this counts only selected faces that are visible.
        ++m_selectedFaceCount;
      } else {
        glColor4f(r, k * g, k * b, a);
        SetFaceMaterial(m_materialDiffuse2);
      }
      // One bad index drops the coordinates of the whole face; otherwise that corner would reuse
      // the coordinate sent last.
      bool uvs = true;
      for (int k2 = 0; k2 < n; ++k2)
        if (f.uv[k2] < 0 || f.uv[k2] >= m_numUVs) uvs = false;
      glBegin(n == 4 ? GL_QUADS : GL_TRIANGLES);
      // One normal for the whole face; the smooth branch sends one per corner instead.
      glNormal3fv(f.normal);
      for (int k2 = 0; k2 < n; ++k2) {
        if (uvs) glTexCoord2f(m_uvs[f.uv[k2]].u, m_uvs[f.uv[k2]].v);
        const QvVertex& v = m_vertices[f.v[k2]];
        glVertex3f(v.x, v.y, v.z);
      }
      glEnd();
    } else {
      // Smooth shading sends no texture coordinates, and does not tint the faces of other groups.
      glShadeModel(GL_SMOOTH);
      if (f.selected) {
        glColor4f(sr, sg, sb, alpha);
        ++m_selectedFaceCount;
      } else {
        glColor4f(r, g, b, alpha);
      }
      glBegin(n == 4 ? GL_QUADS : GL_TRIANGLES);
      for (int k2 = 0; k2 < n; ++k2) {
        const QvVertex& v = m_vertices[f.v[k2]];
        glNormal3f(v.nx, v.ny, v.nz);
        glVertex3f(v.x, v.y, v.z);
      }
      glEnd();
    }
  }
}

// ---- net ------------------------------------------------------------------------------

void Qv3DGLCanvas::DrawNet() {
  glDisable(GL_LIGHT0);
  glDisable(GL_LIGHTING);
  // An array left enabled by earlier drawing would be read by glDrawElements through its old
  // pointer.
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  if (m_displayValid && !m_display.positions.empty()) {
    const QvDisplayData& d = m_display;
    // The pointers below are client memory; with a buffer still bound GL would take them for
    // offsets into it. The function pointer is null where GL has no buffer objects.
    if (glBindBuffer) {
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
      glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    if (m_antialiasing) {
      glEnable(GL_POINT_SMOOTH);
      glEnable(GL_LINE_SMOOTH);
    }
    glEnable(GL_POLYGON_OFFSET_POINT);
    glPolygonOffset(-1.0f, -1.0f);
    QvGLPointSize(m_pointSize);
    glVertexPointer(3, GL_FLOAT, 0, d.positions.data());
    glNormalPointer(GL_FLOAT, 0, d.normals.data());
    // Four bytes per vertex, read for the points only.
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, d.colours.data());
    auto drawList = [](GLenum mode, const std::vector<uint32_t>& list) {
      if (!list.empty())
        glDrawElements(mode, static_cast<GLsizei>(list.size()), GL_UNSIGNED_INT, list.data());
    };
    drawList(GL_POINTS, d.points);
    if (m_showBorders) {
      QvGLPointSize(m_borderPointSize);
      drawList(GL_POINTS, d.borderPoints);
    }
    glDisable(GL_POLYGON_OFFSET_POINT);
    // The lines take one colour per list, and glColor has no effect on them while the colour array
    // is enabled.
    glDisableClientState(GL_COLOR_ARRAY);
    const float a = m_edgeAlpha / 255.0f;
    auto colour = [a](const QvColour& c) {
      glColor4f(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, a);
    };
    colour(m_edgeColour);
    QvGLLineWidth(m_edgeWidth);
    drawList(GL_LINES, d.edges);
    colour(m_selEdgeColour);
    drawList(GL_LINES, d.selEdges);
    if (m_showBorders) {
      colour(m_borderEdgeColour);
      QvGLLineWidth(m_borderEdgeWidth);
      drawList(GL_LINES, d.borderEdges);
      colour(m_selEdgeColour);
      drawList(GL_LINES, d.selBorderEdges);
    }
    if (m_antialiasing) {
      glDisable(GL_POINT_SMOOTH);
      glDisable(GL_LINE_SMOOTH);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
  }
  if (m_shadersOn) UseProgram(0);
  // Sent even when there was no display data to draw. It arrives while the camera is still loaded
  // and before DrawScene restores the attributes.
  BroadcastNotify(NOTIFY_TOPOLOGY_DRAWN);
}

// ---- display data --------------------------------------------------------------------------

void Qv3DGLCanvas::BuildDisplayData() {
  // Refills m_display for the active group; DrawNet draws nothing from it until the flag below is
  // set.
  QvBuildDisplayData(*this, GetActiveGroup(), m_display);
  m_displayValid = 1;
}

// Tries to refresh the existing arrays in place and falls back to a full rebuild when there is no
// valid data or the update reports failure.
void Qv3DGLCanvas::UpdateDisplayPositions() {
  // A changed vertex count would make the copy run past the arrays: rebuild.
  if (!m_displayValid || !QvUpdateDisplayPositions(*this, m_display)) RebuildDisplayData();
}

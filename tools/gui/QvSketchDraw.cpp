/*
 * Sends sketch points to GL at three levels: with full styling, as bare geometry, or as vertices
 * alone. The last two set no colour, so the caller's current one applies.
 */
#include "tools/gui/QvSketchDraw.h"

#include <GL/glew.h>

#include "tools/QvSketch.h"
#include "view/gui/QvGLPixels.h"

void QvDrawSketchLine(const QvSketchLine& line) {
  QvGLLineWidth(line.width);
  QvGLPointSize(line.width);
  glEnable(GL_BLEND);
  glShadeModel(GL_SMOOTH);
  // One colour set before glBegin holds for the whole line; otherwise each point sets its own
  // before its vertex.
  if (line.selected) glColor3fv(line.lineColour);
  glBegin(static_cast<GLenum>(line.primitive));
  for (const QvSketchPoint& p : line.points) {
    if (!line.selected) glColor3f(p.r, p.g, p.b);
    glNormal3f(p.nx, p.ny, p.nz);
    glVertex3f(p.x, p.y, p.z);
  }
  glEnd();
}

void QvDrawSketchLineGeometry(const QvSketchLine& line) {
  glBegin(static_cast<GLenum>(line.primitive));
  QvEmitSketchLineVertices(line);
  glEnd();
}

void QvEmitSketchLineVertices(const QvSketchLine& line) {
  for (const QvSketchPoint& p : line.points) {
    glNormal3f(p.nx, p.ny, p.nz);
    glVertex3f(p.x, p.y, p.z);
  }
}

void QvDrawSketch(const QvSketch& sketch) {
  for (int i = 0; i < sketch.GetCount(); ++i) QvDrawSketchLine(*sketch.GetLine(i));
}

void QvDrawSketchGeometry(const QvSketch& sketch) {
  for (int i = 0; i < sketch.GetCount(); ++i) QvDrawSketchLineGeometry(*sketch.GetLine(i));
}

void QvEmitSketchVertices(const QvSketch& sketch) {
  // All lines land in the caller's one primitive, so a line strip would connect the end of one to
  // the start of the next.
  for (int i = 0; i < sketch.GetCount(); ++i) QvEmitSketchLineVertices(*sketch.GetLine(i));
}

// Which handle of a 3D manipulator lies under the pointer, through the
// OpenGL selection buffer: every handle is drawn under its own name in a
// small pick region around the pointer, and the nearest record wins.
#include <GL/glew.h>

#include "view/gui/Qv3DGLCanvas.h"

namespace {

// Room the selection records may use (name count, two depths, names each).
const GLsizei kSelectCapacity = 64;

}  // namespace

int Qv3DGLCanvas::PickManipulatorWith(const std::function<void()>& drawForPicking, int x, int y,
                                      int size) {
  if (!MakeCurrent()) return -1;
  GLuint buffer[512] = {};
  glSelectBuffer(kSelectCapacity, buffer);
  glRenderMode(GL_SELECT);
  glInitNames();
  glPushName(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);

  const QvCamera camera = Camera();
  float projection[16], modelview[16];
  camera.PickProjectionMatrix(x, static_cast<double>(m_viewportHeight) - y, size, size,
                              QvCamera::kFarPick, projection);
  camera.ModelviewMatrix(modelview);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadMatrixf(projection);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(modelview);

  drawForPicking();
  glFinish();

  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopName();
  const GLint hits = glRenderMode(GL_RENDER);

  // A negative count means the records overflowed the buffer: no answer.
  int result = -1;
  GLuint nearest = 0xFFFFFFFFu;
  const GLuint* record = buffer;
  const GLuint* end = buffer + kSelectCapacity;
  for (GLint i = 0; i < hits && record + 3 <= end; ++i) {
    const GLuint names = record[0];
    const GLuint minDepth = record[1];
    if (names > 0 && record + 3 + names <= end && (result < 0 || minDepth < nearest)) {
      // Of equal depths the earlier record stays.
      nearest = minDepth;
      result = static_cast<int>(record[3]);
    }
    record += 3 + names;
  }
  return result;
}

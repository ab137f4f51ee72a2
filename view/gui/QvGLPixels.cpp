/*
 * Holds one scale for all drawing and converts window-pixel sizes through it just before each GL
 * call.
 */
#include "view/gui/QvGLPixels.h"

#include <GL/glew.h>

namespace {

QvPixelScale s_scale;

}  // namespace

void QvSetGLPixelScale(const QvPixelScale& scale) { s_scale = scale; }

const QvPixelScale& QvGLPixelScale() { return s_scale; }

void QvGLLineWidth(float windowPixels) { glLineWidth(s_scale.Size(windowPixels)); }

void QvGLPointSize(float windowPixels) { glPointSize(s_scale.Size(windowPixels)); }

void QvGLLineStipple(int factor, unsigned short pattern) {
  // GL takes an integer factor: 2 at a whole scale of 3 gives 6.
  glLineStipple(factor * s_scale.Whole(), pattern);
}

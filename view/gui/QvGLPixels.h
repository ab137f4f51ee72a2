// Point sizes, line widths and stipples as the view's drawing gives them:
// in window pixels, like every other length of the view, while GL takes
// them in device pixels of the drawable (QvPixelScale). The view sets the
// scale before each frame and pick; the tools' and extensions' drawing runs
// inside those, on the GUI thread, so they size their points and lines
// through these rather than through GL directly.
#pragma once

#include "view/QvPixelScale.h"

void QvSetGLPixelScale(const QvPixelScale& scale);
const QvPixelScale& QvGLPixelScale();
void QvGLLineWidth(float windowPixels);
void QvGLPointSize(float windowPixels);
// A stipple's pattern bit covers `factor` window pixels.
void QvGLLineStipple(int factor, unsigned short pattern);

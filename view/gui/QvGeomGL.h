// The geometry helpers that work on the current OpenGL context (GUI thread
// only); the pure matrix arithmetic behind them is in geometry/QvGeom.h.
#pragma once

#include "geometry/QvVertex.h"

namespace QvGeom {

// Camera position and up direction from the current modelview matrix.
void CameraFromModelview(QvVertex& eye, QvVertex& up);
// Multiplies the current matrix by the frame at position whose Z axis points
// at target; the caller brackets it with glPushMatrix / glPopMatrix.
void MultLookAtMatrix(const QvVertex& position, const QvVertex& target, const QvVertex& up);
// A filled rectangle with rounded corners in the current coordinates;
// blending and the projection are the caller's.
void DrawRoundedRect(float x, float y, float radius, float width, float height, float red,
                     float green, float blue, float alpha);
// Point and line smoothing on or off, only when the "ANTIALIASING" setting
// (antialias) asks for it.
void Smoothing(bool on, bool antialias);

}  // namespace QvGeom

// Carrying a walk round a limb across a gap in its wall. Draw's sweeps and
// its section completion step along the reference surface in one plane;
// where a scan has a hole, a slot or an open crack the wall is not there to
// step on, and the nearest surface ahead is the gap's rim behind or the
// inside of the limb. The walk goes on round the circle its last points on
// the wall lie on, where the wall would be, until the wall is there again.
#pragma once

#include <vector>

#include "geometry/QvVertex.h"

// The point a step on from `from` round the circle that fits the points
// (newest first) in the plane through planePoint across planeNormal, going
// the way they went from the oldest to the newest. False when fewer than
// eight points are given or they lie too nearly straight to bend round.
bool QvStepRoundWalk(const std::vector<QvVertex>& newestFirst, const QvVertex& planePoint,
                     const QvVertex& planeNormal, const QvVertex& from, float step, QvVertex& next);

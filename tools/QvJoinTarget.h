// The vertex a Ctrl join (SimpleCreate's click) or a Ctrl merge (the end of
// SimpleEdit's vertex drag) takes at a surface point, chosen as the artist
// sees it: the one drawn within the view's pick distance
// ("SCREENSELPOINTSIZE" pixels) of where the point is drawn, whatever the
// zoom, or, zoomed in so far that the weld distance reaches farther, the
// nearest within it. Both tools' marks show what this finds, so that a mark
// and its click or release always agree.
#pragma once

#include "geometry/QvVertex.h"

class QvView;

struct QvJoinTarget {
  int vertex = -1;  // -1 for none
  // With symmetry on, the vertex at the target's own mirror image (within
  // the symmetry tolerance), which the mirrored side joins: the mirrored
  // pointer lies as far beside it as the pointer beside the target, so it
  // is not searched for from there. -1 for none.
  int mirror = -1;
};

// skip and skipToo (-1: none) are never taken: the vertices being moved onto
// the target, which lie under the pointer themselves.
QvJoinTarget QvFindJoinTarget(QvView& view, const QvVertex& at, int skip = -1, int skipToo = -1);

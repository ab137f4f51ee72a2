// A 3 x 3 grid of quads, 0.9 across, facing the viewer at z 0.6 in front of
// a unit-sized reference, built through the host facade as a tool or an
// extension builds geometry: 16 vertices in rows from the bottom left, 24
// edges, the 9 faces derived.
#pragma once

#include "api/QvAPI.h"

inline void QvAddFacadeGrid(QvAPI& api) {
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i)
      api.AddVertex(-0.45f + 0.3f * i, -0.45f + 0.3f * j, 0.6f, 0, 0, 1, 0, 0);
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) {
      if (i < 3) api.AddEdge(4 * j + i, 4 * j + i + 1, 0, 0);
      if (j < 3) api.AddEdge(4 * j + i, 4 * (j + 1) + i, 0, 0);
    }
  api.UpdateGeometry(0, 0);
}

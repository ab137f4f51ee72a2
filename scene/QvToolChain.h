// The scene's tool-chain state: the last surface pick under the pointer and
// its mirror, which the vertex-creating operations place at, and the vertices
// the vertex-creation tool chains its next edge from (undo keeps them).
#pragma once

#include "geometry/QvVertex.h"

class QvToolChain {
 public:
  QvVertex m_brushHit;
  QvVertex m_mirrorBrushHit;
  int m_brushHitValid = 0;

  int m_toolChainMode = 1;
  int m_lastVertex = 0;
  int m_chainVertexA = -1, m_chainVertexB = -1;
  int m_lastMirrorVertex = -1, m_chainMirrorVertexA = -1, m_chainMirrorVertexB = -1;
};

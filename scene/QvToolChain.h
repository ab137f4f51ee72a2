// The scene's tool-chain state: the last surface pick under the pointer and
// its mirror, which the vertex-creating operations place at, and the vertices
// the vertex-creation tool chains its next edge from (undo keeps them).
//
// The vertex-creation tool's names for the chain fields:
//   editmode          m_toolChainMode
//   lastvertadded     m_lastVertex          symlastvertadded  m_lastMirrorVertex
//   reusedvert        m_chainVertexA        symreusedvert     m_chainMirrorVertexA
//   endvert           m_chainVertexB        symendvert        m_chainMirrorVertexB
//   vertsadded        m_chainVertsAdded     symvertsadded     m_chainSymVertsAdded
//   vertsreused       m_chainVertsReused    symvertsreused    m_chainSymVertsReused
//   edgesadded        m_chainEdgesAdded     symedgesadded     m_chainSymEdgesAdded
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

  // What the current chain has made so far; undo keeps m_chainVertsAdded.
  int m_chainVertsAdded = 0, m_chainVertsReused = 0, m_chainEdgesAdded = 0;
  int m_chainSymVertsAdded = 0, m_chainSymVertsReused = 0, m_chainSymEdgesAdded = 0;
};

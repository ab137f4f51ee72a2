// Picks of the elements drawn near a surface point under the pointer,
// measured on screen: the vertex, edge or face drawn nearest to where the
// point is drawn, within a distance in pixels (ends included), the lower
// index on a tie. Only elements near the point in the scene take part (what
// lies elsewhere along the view ray is hidden by the surface or far in front
// of it), found through the scene's spatial index, so a pick costs about the
// logarithm of the mesh size. Edges count where the pointer's foot falls on
// the drawn segment, faces by their centres. One picker serves the searches
// of one pointer position.
#pragma once

#include "geometry/QvVertex.h"

class QvView;
class QvCamera;

class QvScreenPick {
 public:
  QvScreenPick(QvView& view, const QvVertex& at, float pixels);
  // The element's index, -1 for none (always when `at` is not ahead of the
  // eye within the picking range, as the far point of a pointer off the
  // reference); pixelDistance gets its distance on screen when found.
  // Vertex passes over skip and skipToo (-1: none), as a dragged vertex
  // that is drawn at the pointer itself.
  int Vertex(float& pixelDistance, int skip = -1, int skipToo = -1);
  int Edge(float& pixelDistance);
  int Face(float& pixelDistance);

 private:
  bool Make(const QvCamera& camera, const QvVertex& at, float pixels);
  // Window position (y down) of a point; false when it is not ahead of the
  // eye.
  bool Project(float x, float y, float z, float& sx, float& sy) const;
  // Pixels from the pointer to where a point is drawn; beyond every reach
  // when the point lies out of the radius in the scene.
  float PixelsTo(float x, float y, float z) const;
  // Pixels from the pointer to a segment as drawn, counting only when the
  // pointer's foot falls on it.
  float PixelsToSegment(const QvVertex& a, const QvVertex& b) const;
  // At most the pixels to anything drawn from inside the box from lo to hi
  // (below zero for a box drawn under the pointer, the farther below the
  // nearer it lies to the point in the scene, so that it is searched first).
  float Reach(const float lo[3], const float hi[3]) const;
  // One of the index's searches by this measure: search(bound, reach, key).
  template <typename Search, typename KeyOf>
  int Nearest(Search search, KeyOf key, float& pixelDistance);

  QvView& m_view;
  float m_pixels = 0.0f;
  bool m_valid = false;
  double m_matrix[16] = {};  // projection times modelview
  double m_left = 0.0, m_bottom = 0.0, m_width = 0.0, m_height = 0.0;
  QvVertex m_at;
  float m_x = 0.0f, m_y = 0.0f;  // the pointer
  float m_clip[12] = {};         // rows of clip x, y and w
  float m_ndcX = 0.0f, m_ndcY = 0.0f, m_halfWidth = 0.0f, m_halfHeight = 0.0f;
  float m_radius = 0.0f;
};

// Conforming scene vertices onto the reference surface.
#include "scene/QvScene.h"

int QvScene::ConformVertex(const QvVertex& vertex, QvVertex* out) {
  (void)vertex;
  (void)out;
  // Without a loaded reference there is no surface to move onto.
  if (!m_reference || !m_referenceLoaded) return 0;
  // The nearest-point search needs the conformer, which this build lacks.
  return 0;
}

// The scene's reference: the dense model the mesh is built over, its octree,
// the unitizing that maps it into the view, and what conforming keeps about
// it. The loading and the queries are the scene's (QvReferenceLoad.cpp,
// QvSceneConform.cpp).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "geometry/QvConformCache.h"
#include "geometry/QvVertex.h"
#include "scene/QvFileIo.h"

struct QvObjModel;
class QvOctree;
class QvConformIndex;
class QvSurfaceExposure;
class QvProgressSink;
class QvScene;

class QvSceneReference {
 public:
  QvObjModel* m_reference = nullptr;  // owned by the scene
  QvOctree* m_octree = nullptr;       // owned by the scene
  int m_referenceLoaded = 0;
  std::string m_referenceName;                   // file name of the reference
  std::string m_referencePath = QvHomeFolder();  // full path of the reference
  int m_reloadingReference = 0;
  // The up axis the reference was read with (1: Y is up, as m_yUp), which
  // scene files record; a scene file may read its reference with an axis
  // other than the view's setting.
  int m_referenceYUp = 1;
  // The unitizing of the reference: scene = (reference - centre) x scale.
  QvVertex m_referenceCentre;
  double m_unitScale = 1.0;

  // One entry per reference triangle, rebuilt with every reference load.
  std::vector<QvConformCacheEntry> m_conformCache;
  int m_lastConformDistance = 0;  // whole part of the last squared conform distance

  // The conform index over the reference: built at the first conform that
  // needs it and kept while it is current for m_reference; null when it
  // cannot be built (conforming then scans every triangle).
  const QvConformIndex* ConformIndex();
  // Lets the index go; the next conform builds a new one. Called at every
  // load and release of the reference.
  void DropConformIndex();

  // Which sides of the reference's triangles are seen from outside, for the
  // tools that keep their vertices off inner walls: made over the current
  // octree (null without one) and dropped with it.
  const QvSurfaceExposure* Exposure();

 private:
  friend class QvScene;
  std::vector<unsigned char> m_octreeMask;  // triangles entering the octree, during its build
  // Where the octree reports its build and its release; it outlives the
  // octree, which keeps the pointer.
  std::shared_ptr<QvProgressSink> m_buildReport;
  // The kept conform index, also after a failed build (until the reference
  // or its visible groups change), so that a failure is not retried on
  // every point.
  std::shared_ptr<QvConformIndex> m_keptConformIndex;
  std::shared_ptr<QvSurfaceExposure> m_exposure;
};

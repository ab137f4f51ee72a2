// Releases what the scene owns of its reference (the model, the octree and
// the conform cache) when the scene goes. A member of QvScene, so that the
// release runs whatever destructor the scene was given; a view that uploaded
// the reference to the graphics card releases that in its own destructor.
#pragma once

class QvScene;

class QvReferenceOwner {
 public:
  explicit QvReferenceOwner(QvScene* scene) : m_scene(scene) {}
  ~QvReferenceOwner();
  QvReferenceOwner(const QvReferenceOwner&) = delete;
  QvReferenceOwner& operator=(const QvReferenceOwner&) = delete;

 private:
  QvScene* m_scene;
};

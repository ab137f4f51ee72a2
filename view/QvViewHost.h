// The view's side of the scene's seams (scene/QvSceneHost.h) without a
// window: the scene's notifications reach the view's extensions and its
// current tool; drawing, dialogs and the rest do nothing. The 3D view window
// derives its own host from this one. The view owns its host (ViewHost()),
// and the main frame attaches it as the scene's host when it takes the view.
#pragma once

#include "scene/QvSceneHost.h"

class QvView;

class QvViewHost : public QvSceneHost {
 public:
  explicit QvViewHost(QvView& view) : m_view(view) {}
  void BroadcastNotify(int code) override;

 protected:
  QvView& m_view;
};

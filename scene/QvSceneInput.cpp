// The scene's side of pointer input: handing mouse events and command
// updates on to the main frame's extensions.
#include "extensions/QvExtension.h"
#include "scene/QvScene.h"

void QvScene::DispatchMouseToExtensions(int type, int x, int y) {
  if (m_extensionInputOff || !m_extensions) return;
  for (QvExtension* ext : *m_extensions) {
    switch (type) {
      case 1:
        ext->OnMouseDClick(x, y);
        break;
      case 2:
        ext->OnLMouseDown(x, y);
        break;
      case 3:
        ext->OnLMouseUp(x, y);
        break;
      case 4:
        ext->OnRMouseDown(x, y);
        break;
      case 5:
        ext->OnRMouseUp(x, y);
        break;
      case 6:
        ext->OnMMouseDown(x, y);
        break;
      case 7:
        ext->OnMMouseUp(x, y);
        break;
      case 8:
        ext->OnMouseMove(x, y);
        break;
      default:
        break;
    }
  }
}

void QvScene::ExtensionsOnUpdate() {
  if (!m_extensions) return;
  for (QvExtension* ext : *m_extensions) ext->OnUpdate();
}

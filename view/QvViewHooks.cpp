// The scene's side of pointer input: handing mouse events and command
// updates on to the main frame's extensions.
#include "view/QvExtension.h"
#include "view/QvView.h"

void QvView::DispatchMouseToExtensions(int type, int x, int y) {
  if (m_extensionInputOff || !m_extensions) return;
  for (QvExtension* ext : *m_extensions) {
    switch (type) {
      case QV_MOUSE_DCLICK:
        ext->OnMouseDClick(x, y);
        break;
      case QV_MOUSE_LDOWN:
        ext->OnLMouseDown(x, y);
        break;
      case QV_MOUSE_LUP:
        ext->OnLMouseUp(x, y);
        break;
      case QV_MOUSE_RDOWN:
        ext->OnRMouseDown(x, y);
        break;
      case QV_MOUSE_RUP:
        ext->OnRMouseUp(x, y);
        break;
      case QV_MOUSE_MDOWN:
        ext->OnMMouseDown(x, y);
        break;
      case QV_MOUSE_MUP:
        ext->OnMMouseUp(x, y);
        break;
      case QV_MOUSE_MOVE:
        ext->OnMouseMove(x, y);
        break;
      default:
        break;
    }
  }
}

void QvView::ExtensionsOnUpdate() {
  if (!m_extensions) return;
  for (QvExtension* ext : *m_extensions) ext->OnUpdate();
}

// The scene's side of pointer input and notifications: handing mouse
// events, command updates and notification codes on to the main frame's
// extensions and the current tool.
#include "view/QvExtension.h"
#include "view/QvTool.h"
#include "view/QvView.h"
#include "view/QvViewHost.h"

void QvViewHost::BroadcastNotify(int code) { m_view.NotifyPlugIns(code); }

void QvView::NotifyPlugIns(int code) {
  if (m_extensions)
    for (QvExtension* extension : *m_extensions) extension->OnNotify(code);
  if (m_tool) m_tool->OnNotify(code);
}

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

#include "extensions/gui/QvExtensionDisplay.h"

#include "view/QvExtension.h"

void QvInstallExtensionDisplay(QvExtension& extension) {
  // One block per extension class with a drawing of its own, setting the
  // extension's m_startGL and m_render; the others draw nothing.
  (void)extension;
}

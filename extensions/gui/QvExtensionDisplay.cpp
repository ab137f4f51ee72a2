#include "extensions/gui/QvExtensionDisplay.h"

#include "extensions/Morpher.h"
#include "extensions/gui/QvMorpherDisplay.h"
#include "view/QvExtension.h"

void QvInstallExtensionDisplay(QvExtension& extension) {
  // One block per extension class with a drawing of its own, setting the
  // extension's m_startGL and m_render; the others draw nothing.
  if (auto* morpher = dynamic_cast<Morpher*>(&extension))
    morpher->m_render = [morpher](int pass) { QvRenderMorpher(*morpher, pass); };
}

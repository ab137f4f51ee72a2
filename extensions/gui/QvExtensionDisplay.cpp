#include "extensions/gui/QvExtensionDisplay.h"

#include "extensions/bake/Bake.h"
#include "extensions/bake/gui/BakeDisplay.h"
#include "view/QvExtension.h"

void QvInstallExtensionDisplay(QvExtension& extension) {
  // One block per extension class with a drawing of its own, setting the
  // extension's m_startGL and m_render; the others draw nothing.
  if (auto* bake = dynamic_cast<Bake*>(&extension)) QvInstallBakeDisplay(*bake);
}

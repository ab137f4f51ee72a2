#include "extensions/gui/QvExtensionDisplay.h"

#include "extensions/Morpher.h"
#include "extensions/SymPlanes.h"
#include "extensions/bake/Bake.h"
#include "extensions/bake/gui/BakeDisplay.h"
#include "extensions/gui/QvMorpherDisplay.h"
#include "extensions/gui/SymPlanesDisplay.h"
#include "view/QvExtension.h"

void QvInstallExtensionDisplay(QvExtension& extension) {
  // One block per extension class with a drawing of its own, setting the
  // extension's m_startGL and m_render; the others draw nothing.
  if (auto* morpher = dynamic_cast<Morpher*>(&extension))
    morpher->m_render = [morpher](int pass) { QvRenderMorpher(*morpher, pass); };
  if (auto* symPlanes = dynamic_cast<SymPlanes*>(&extension)) {
    symPlanes->m_startGL = [symPlanes] { QvStartSymPlanesGL(*symPlanes); };
    symPlanes->m_render = [symPlanes](int pass) { QvRenderSymPlanes(*symPlanes, pass); };
  }
  if (auto* bake = dynamic_cast<Bake*>(&extension)) QvInstallBakeDisplay(*bake);
}

#include "extensions/QvExtensionCatalog.h"

#include "extensions/bake/Bake.h"
#include "tools/QvClassRegistry.h"
#include "view/QvExtension.h"

void QvRegisterExtensions() {
  // One line per extension class, in start-up's order.
  QvExtensionClasses::Register("Bake", [] { return new Bake(); });
}

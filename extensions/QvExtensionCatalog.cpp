#include "extensions/QvExtensionCatalog.h"

#include "extensions/Morpher.h"
#include "extensions/Options.h"
#include "extensions/SymPlanes.h"
#include "extensions/bake/Bake.h"
#include "tools/QvClassRegistry.h"
#include "view/QvExtension.h"

void QvRegisterExtensions() {
  // One line per extension class, in start-up's order.
  QvExtensionClasses::Register("Bake", [] { return new Bake(); });
  QvExtensionClasses::Register("Morpher", [] { return new Morpher(); });
  QvExtensionClasses::Register("Options", [] { return new Options(); });
  QvExtensionClasses::Register("SymPlanes", [] { return new SymPlanes(); });
}

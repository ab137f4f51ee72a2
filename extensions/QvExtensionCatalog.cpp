/*
 * One macro list is expanded twice, first to declare each class's factory and then to register it
 * and collect its name, so a class added to the list gets both and its place there sets the order.
 */
#include "extensions/QvExtensionCatalog.h"

#include "tools/QvClassRegistry.h"
#include "view/QvExtension.h"

// One line per extension class, in start-up's order.
#define QV_EXTENSION_CLASSES(X) \
  X(Bake)                       \
  X(Morpher)                    \
  X(Options)                    \
  X(SymPlanes)

#define QV_DECLARE_FACTORY(cls) QvExtension* QvNewExtension##cls();
QV_EXTENSION_CLASSES(QV_DECLARE_FACTORY)
#undef QV_DECLARE_FACTORY

std::vector<std::string> QvRegisterExtensions() {
  std::vector<std::string> names;
#define QV_REGISTER(cls)                                   \
  QvExtensionClasses::Register(#cls, QvNewExtension##cls); \
  names.push_back(#cls);
  QV_EXTENSION_CLASSES(QV_REGISTER)
#undef QV_REGISTER
  return names;
}

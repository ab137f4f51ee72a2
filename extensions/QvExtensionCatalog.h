// The extensions the program is built with, by class name.
#pragma once

#include <string>
#include <vector>

class QvExtension;

// Enters every extension class in the class registry (QvExtensionClasses),
// under the name start-up creates it by, and gives the names in start-up's
// order, which is also the order every broadcast reaches them. Called once
// at start-up before the extensions are created; a registration by static
// object would be dropped with its unit from the static library.
std::vector<std::string> QvRegisterExtensions();

// In an extension class's own unit, at namespace scope:
// QV_EXTENSION_CLASS(Morpher) makes the factory that the class's line of the
// catalog (QvExtensionCatalog.cpp) names, so a new extension is its files,
// its data folder and that one line.
#define QV_EXTENSION_CLASS(cls)       \
  QvExtension* QvNewExtension##cls(); \
  QvExtension* QvNewExtension##cls() { return new cls(); }

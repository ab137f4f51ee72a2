// The extension catalog: every class by its name, in start-up's order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "extensions/Morpher.h"
#include "extensions/Options.h"
#include "extensions/QvExtensionCatalog.h"
#include "extensions/SymPlanes.h"
#include "extensions/bake/Bake.h"
#include "tools/QvClassRegistry.h"
#include "view/QvExtension.h"

namespace {

// True only if the object created under this name is a T or derives from it; a null result casts
// to null and gives false.
template <class T>
bool Makes(const std::string& name) {
  // Owns the new extension, so each check deletes the one it made on return.
  std::unique_ptr<QvExtension> made(QvExtensionClasses::Create(name));
  return dynamic_cast<T*>(made.get()) != nullptr;
}

TEST(ExtensionCatalog, GivesTheStartUpOrderAndMakesEachClassByItsName) {
  // Vector equality compares length and order too, so an added, missing or reordered name fails
  // here.
  EXPECT_EQ(QvRegisterExtensions(),
            (std::vector<std::string>{"Bake", "Morpher", "Options", "SymPlanes"}));
  EXPECT_TRUE(Makes<Bake>("Bake"));
  EXPECT_TRUE(Makes<Morpher>("Morpher"));
  EXPECT_TRUE(Makes<Options>("Options"));
  EXPECT_TRUE(Makes<SymPlanes>("SymPlanes"));
  // Names are exact.
  EXPECT_EQ(QvExtensionClasses::Create("symplanes"), nullptr);
}

}  // namespace

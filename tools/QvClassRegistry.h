// Creation by class name. The main frame makes its tools and extensions from
// names ("SimpleEdit", "Bake") given in code and by the host facade; each
// concrete class enters here once with a factory, from QvRegisterTools and
// QvRegisterExtensions. The core keeps its own registry rather than the
// toolkit's, so it creates plug-ins without a window library.
#pragma once

#include <functional>
#include <map>
#include <string>

class QvTool;
class QvExtension;

template <class Base>
class QvClassRegistry {
 public:
  using Factory = std::function<Base*()>;

  // A second entry under a name replaces the first: one class per name.
  static void Register(const std::string& name, Factory factory) {
    Entries()[name] = std::move(factory);
  }
  static void Unregister(const std::string& name) { Entries().erase(name); }
  // A new object of the class of exactly that name (case-sensitive), or
  // null when no class has it or its factory made nothing.
  static Base* Create(const std::string& name) {
    auto it = Entries().find(name);
    if (it == Entries().end() || !it->second) return nullptr;
    return it->second();
  }

 private:
  // A function-local table, so entries made during static initialisation of
  // other units find it constructed.
  static std::map<std::string, Factory>& Entries() {
    static std::map<std::string, Factory> entries;
    return entries;
  }
};

using QvToolClasses = QvClassRegistry<QvTool>;
using QvExtensionClasses = QvClassRegistry<QvExtension>;


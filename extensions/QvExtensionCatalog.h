// The extensions the program is built with, by class name.
#pragma once

// Enters every extension class in the class registry (QvExtensionClasses),
// under the name start-up creates it by. Called once at start-up before the
// extensions are created; a registration by static object would be dropped
// with its unit from the static library.
void QvRegisterExtensions();

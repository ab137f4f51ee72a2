// The window side of the extensions: the GL start and the drawing of each
// extension class that has them, installed in the extension when the main
// frame creates it (before its Init).
#pragma once

class QvExtension;

void QvInstallExtensionDisplay(QvExtension& extension);

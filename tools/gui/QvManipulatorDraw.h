// The OpenGL drawing of manipulator handles, in the current context (GUI
// thread only). The main frame installs it with Manipulator::SetPainter.
#pragma once

#include "tools/QvManipulator.h"

QvManipulatorPainter& QvManipulatorGLPainter();

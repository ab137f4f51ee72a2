// The window side of the tools: the drawing of each tool class that has one,
// installed in the tool when the main frame creates it (before its Init).
#pragma once

class QvTool;

void QvInstallToolDisplay(QvTool& tool);

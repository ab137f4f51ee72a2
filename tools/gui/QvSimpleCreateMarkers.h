// Draws SimpleCreate's markers: hovered, reused and placed vertices and the
// hovered edge, on top of everything in pass 4.
#pragma once

class SimpleCreate;

void QvRenderSimpleCreate(const SimpleCreate& tool, int pass);

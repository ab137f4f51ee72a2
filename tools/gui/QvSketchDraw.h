// Drawing of the stroke containers with immediate-mode OpenGL, inside a
// tool's Render (the host saves and restores the GL state around it).
#pragma once

class QvSketch;
class QvSketchLine;

// Line width and point size from the line, blending on, smooth shading; an
// unselected line in its point colours, a selected one in its line colour.
void QvDrawSketchLine(const QvSketchLine& line);
// The line's primitive with normals and positions only.
void QvDrawSketchLineGeometry(const QvSketchLine& line);
// Normals and positions into a primitive the caller has begun.
void QvEmitSketchLineVertices(const QvSketchLine& line);

// Each line's operation of that name, in order.
void QvDrawSketch(const QvSketch& sketch);
void QvDrawSketchGeometry(const QvSketch& sketch);
void QvEmitSketchVertices(const QvSketch& sketch);

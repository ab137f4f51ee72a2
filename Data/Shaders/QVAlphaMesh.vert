// Qorvane: the net of the new mesh and the tools' overlays. Colours pass
// through with their alpha so points, edges and strokes blend over the
// reference.
#version 120

varying vec4 vColour;

void main()
{
    vColour = gl_Color;
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}

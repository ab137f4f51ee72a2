// Qorvane: the graphics-card ambient occlusion, one sky direction at a time.
// A quad over the whole map; every fragment is one texel of the map.
#version 120

void main()
{
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}

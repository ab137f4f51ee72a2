// Qorvane: the running sum of the ambient-occlusion passes. A quad over the
// whole map; every fragment is one texel of the map.
#version 120

void main()
{
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}

// Qorvane: reference shading with the symmetry plane, the brush and its
// mirror, and the active warp shown on the surface.
#version 120

varying vec3 vNormal;   // eye space
varying vec3 vEyePos;   // eye space
varying vec3 vWorld;    // scene space, where the plane and brush live

void main()
{
    vNormal = gl_NormalMatrix * gl_Normal;
    vEyePos = vec3(gl_ModelViewMatrix * gl_Vertex);
    vWorld = gl_Vertex.xyz;
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}

// Qorvane: per-pixel shading of the reference and the opaque new mesh.
#version 120

varying vec3 vNormal;   // eye space
varying vec3 vEyePos;   // eye space

void main()
{
    vNormal = gl_NormalMatrix * gl_Normal;
    vEyePos = vec3(gl_ModelViewMatrix * gl_Vertex);
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}

// Qorvane: flat, blended colour for the net and the tools' overlays.
#version 120

varying vec4 vColour;

void main()
{
    gl_FragColor = vColour;
}

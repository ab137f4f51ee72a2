// Qorvane: adds one direction's pass of the ambient occlusion to the sum of
// the directions before it. "load" 1 starts a new sum from the pass (the
// first direction after a read-back); otherwise the pass is added to "dest",
// the sum so far. The sum stays in the red channel, unscaled: the targets
// hold floats and the bake divides by the number of directions it read.
#version 120

uniform sampler2D pass;  // unit 0: this direction's contribution per texel
uniform sampler2D dest;  // unit 1: the sum so far
uniform int load;        // 1: start afresh
uniform float accum;     // the weight an 8-bit target would need; not used with floats

void main()
{
    vec2 texel = gl_TexCoord[0].st;
    float sum = texture2D(pass, texel).r;
    if (load == 0) sum += texture2D(dest, texel).r;
    gl_FragColor = vec4(sum, 0.0, 0.0, 1.0);
}

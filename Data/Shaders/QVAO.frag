// Qorvane: what one sky direction gives a texel of the ambient-occlusion map.
//
// The texel's surface point and normal come from the bake's ray casts; the
// depth map holds the reference as seen from the direction (an orthographic
// view, drawn with a polygon offset so that a surface does not shadow
// itself). The texel counts as lit when no surface lies between it and the
// sky and it faces the direction: 1, or with "cosine" 2 max(0, n.l), so that
// an open surface summed over every direction of the sphere averages 1 either
// way. The result goes to the red channel.
#version 120

uniform sampler2D depth;    // unit 0: depth from the direction, texsize x texsize
uniform sampler2D samples;  // unit 1: the texel's surface point (x, y, z)
uniform sampler2D normals;  // unit 2: its normal as (n + 1) / 2
uniform float texsize;      // the depth map's size in texels
uniform int cosine;         // 1: weigh by the angle to the direction
uniform vec3 campos;        // the direction's point on the sky sphere
uniform mat4 qv_ModelViewMatrix;   // of the depth pass
uniform mat4 qv_ProjectionMatrix;  // of the depth pass

// Depth differences below this are the same surface (about 2e-4 model units
// over the depth pass's range of 20).
const float kSameSurface = 0.00001;

void main()
{
    vec2 texel = gl_TexCoord[0].st;
    vec3 point = texture2D(samples, texel).xyz;
    vec3 normal = normalize(texture2D(normals, texel).xyz * 2.0 - 1.0);

    // The depth pass looks along its model-view's view axis, the same for
    // every point of an orthographic view; its third row points back at the
    // sky, towards campos.
    vec3 towardsSky = normalize(vec3(qv_ModelViewMatrix[0][2], qv_ModelViewMatrix[1][2],
                                     qv_ModelViewMatrix[2][2]));
    float facing = dot(normal, towardsSky);

    vec4 clip = qv_ProjectionMatrix * qv_ModelViewMatrix * vec4(point, 1.0);
    vec3 at = clip.xyz / clip.w * 0.5 + 0.5;
    float lit = 1.0;
    if (at.x >= 0.0 && at.x <= 1.0 && at.y >= 0.0 && at.y <= 1.0) {
        // The depth of the depth-map texel the point falls in, read at its
        // centre.
        vec2 centre = (floor(at.xy * texsize) + 0.5) / texsize;
        if (at.z > texture2D(depth, centre).r + kSameSurface) lit = 0.0;
    }

    float contribution = facing > 0.0 ? lit : 0.0;
    if (cosine == 1) contribution *= 2.0 * max(facing, 0.0);
    gl_FragColor = vec4(contribution, 0.0, 0.0, 1.0);
}

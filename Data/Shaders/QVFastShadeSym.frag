// Qorvane: studio lighting plus symmetry cues. The two halves get a faint
// warm and cool cast, the band within the symmetry tolerance glows cyan with
// a brighter core inside the zero-snap distance, the brush and its mirror
// draw rings, and the active warp's influence is shaded by its falloff curve.
#version 120

uniform int useplane;
uniform vec3 planenormal;
uniform vec3 planepos;
uniform int usetex;
uniform sampler2D tex;
uniform float snapdist;
uniform float tolerance;
uniform vec3 pos;
uniform vec3 sympos;
uniform int usewarp;
uniform vec3 warp;
uniform vec3 spos;
uniform float radius;
uniform sampler2D falloff;

varying vec3 vNormal;
varying vec3 vEyePos;
varying vec3 vWorld;

// The material colours are set for the fixed-function light, where the
// light's colour multiplies them a second time; here they are kept as hue and
// relative brightness over a clay-like albedo.
vec3 clayAlbedo(vec3 material)
{
    float peak = max(max(material.r, material.g), material.b);
    if (peak <= 0.0)
        return vec3(0.55);
    return material / peak * mix(0.55, 0.85, clamp(peak, 0.0, 1.0));
}

vec3 studioLight(vec3 base, vec3 n, vec3 v)
{
    const vec3 keyDir = vec3(-0.45, 0.60, 0.66);
    const vec3 fillDir = vec3(0.70, -0.15, 0.45);
    vec3 key = normalize(keyDir);
    vec3 fill = normalize(fillDir);
    float kd = max(dot(n, key), 0.0);
    float fd = max(dot(n, fill), 0.0);
    float hemi = 0.5 + 0.5 * n.y;
    float facing = max(dot(n, v), 0.0);
    float rim = pow(1.0 - facing, 3.0);
    float spec = pow(max(dot(n, normalize(key + v)), 0.0), 48.0);
    vec3 lit = base * (0.22 + 0.18 * hemi + 0.85 * kd + 0.30 * fd);
    return lit + vec3(0.18) * spec + vec3(0.10, 0.11, 0.13) * rim;
}

// 1 on a ring of the given radius around c, fading over a pixel-ish width.
float ring(vec3 p, vec3 c, float r, float width)
{
    float d = abs(distance(p, c) - r);
    return 1.0 - smoothstep(0.0, width, d);
}

void main()
{
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing)
        n = -n;
    vec3 v = normalize(-vEyePos);
    vec3 base = clayAlbedo(gl_FrontMaterial.diffuse.rgb + gl_FrontMaterial.ambient.rgb);
    if (usetex != 0)
        base *= texture2D(tex, gl_TexCoord[0].st).rgb;

    if (useplane != 0) {
        float len = max(length(planenormal), 1e-6);
        float d = dot(vWorld - planepos, planenormal) / len;
        // Warm on the positive side, cool on the negative one.
        base *= d >= 0.0 ? vec3(1.04, 1.0, 0.96) : vec3(0.96, 1.0, 1.04);
        float band = 1.0 - smoothstep(tolerance * 0.5, max(tolerance, 1e-5), abs(d));
        float core = 1.0 - smoothstep(0.0, max(snapdist, 1e-5), abs(d));
        base = mix(base, vec3(0.20, 0.85, 1.0), 0.45 * band + 0.35 * core);
    }

    if (usewarp != 0 && radius > 0.0) {
        float t = distance(vWorld, spos) / radius;
        if (t < 1.0) {
            float w = texture2D(falloff, vec2(0.5, t)).r;
            base = mix(base, vec3(1.0, 0.55, 0.15), 0.55 * w);
        }
        base = mix(base, vec3(1.0, 0.75, 0.2), 0.8 * ring(vWorld, spos, radius, 0.006));
        base = mix(base, vec3(1.0, 0.9, 0.3), 1.0 - smoothstep(0.0, 0.012, distance(vWorld, warp)));
    }

    vec3 c = studioLight(base, n, v);
    float brushRadius = 0.03;
    c = mix(c, vec3(1.0, 0.85, 0.2), 0.9 * ring(vWorld, pos, brushRadius, 0.004));
    c = mix(c, vec3(0.3, 0.9, 1.0), 0.9 * ring(vWorld, sympos, brushRadius, 0.004));
    gl_FragColor = vec4(c, 1.0);
}

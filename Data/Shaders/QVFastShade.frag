// Qorvane: studio lighting for sculpt references. A key light from the
// upper left, a weaker fill from the right, a sky/ground hemisphere term and
// a soft rim, over the group's material colour (optionally textured).
#version 120

uniform int usetex;
uniform sampler2D tex;

varying vec3 vNormal;
varying vec3 vEyePos;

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

void main()
{
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing)
        n = -n;
    vec3 v = normalize(-vEyePos);
    vec3 base = clayAlbedo(gl_FrontMaterial.diffuse.rgb + gl_FrontMaterial.ambient.rgb);
    if (usetex != 0)
        base *= texture2D(tex, gl_TexCoord[0].st).rgb;
    gl_FragColor = vec4(studioLight(base, n, v), 1.0);
}

// Built twice: with CLOUDS 1 and, for a clear sky, CLOUDS 0 without the noise.
in vec3 vDir;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform float uClouds;
out vec4 fragColor;
// Arithmetic only: a sine costs a software rasteriser a long polynomial, and the clouds take twelve.
float Hash(vec2 p) {
    vec3 q = fract(p.xyx * 0.1031);
    q += dot(q, q.yzx + 33.33);
    return fract((q.x + q.y) * q.z);
}
float Noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(Hash(i), Hash(i + vec2(1, 0)), u.x), mix(Hash(i + vec2(0, 1)), Hash(i + vec2(1, 1)), u.x), u.y);
}
void main() {
    vec3 dir = normalize(vDir);
    // The horizon band is the fog colour, so the far city melts into the sky.
    vec3 c = dir.y > 0.0 ? mix(uHorizon, uTop, pow(dir.y, 0.6)) : mix(uHorizon, uGround, pow(-dir.y, 0.4));
    float sun = max(dot(dir, uSunDir), 0.0);
    float disc = smoothstep(0.9994, 0.9997, sun);
    c += uSunColor * (pow(sun, 8.0) * 0.12 + pow(sun, 64.0) * 0.25);
    #if CLOUDS
    if (dir.y > 0.0) {
        // Clouds on a flat layer overhead: nearer the horizon they bunch up and fade into the haze.
        vec2 p = dir.xz / (dir.y + 0.12) * 1.6;
        float d = Noise(p) * 0.5 + Noise(p * 2.03 + 7.1) * 0.3 + Noise(p * 4.1 + 3.7) * 0.2;
        float cover = smoothstep(1.0 - uClouds, 1.0 - uClouds + 0.3, d) * smoothstep(0.0, 0.25, dir.y);
        vec3 cloud = mix(uHorizon, vec3(1.0), 0.55) * (0.75 + 0.35 * uSunColor) + uSunColor * pow(sun, 6.0) * 0.3;
        c = mix(c, cloud, cover * 0.85);
        disc *= 1.0 - cover;
    }
#endif
    c = mix(c, uSunColor * 1.6 + vec3(0.3), disc);
    fragColor = vec4(c, 1.0);
}

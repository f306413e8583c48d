// Built in variants: the renderer prepends SHADOW_TAPS (0 = no shadow map, 1 = one compare, n = an
// n by n kernel), TEX_MODE (0 = plain white, 1 = the mesh's UVs, 2 = laid by world position),
// POINT_LIGHTS (0 or 1) and FOG_MODE (0 none, 1 linear, 2 exponential). A software rasteriser runs
// both sides of every branch, so what a batch does not use is left out of its program instead.
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vEmissive;
in vec2 vSpecular;
in vec4 vShadow;
uniform sampler2D uTex;
uniform sampler2DShadow uShadowMap;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uWindowLight;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec3 uFogParams;
uniform float uShadowStrength;
uniform int uShadowFilter;  // soft-edge kernel radius in shadow-map texels
uniform float uShadowTexel;
uniform vec2 uTexTile;
uniform int uGlowMask;
out vec4 fragColor;
#if POINT_LIGHTS
// Short point lights of effects (muzzle flashes, explosions): position and reach, colour times brightness.
uniform int uPointCount;
uniform vec4 uPointPos[8];
uniform vec3 uPointColor[8];
vec3 PointLights(vec3 n, vec3 world) {
    vec3 sum = vec3(0.0);
    for (int i = 0; i < uPointCount; ++i) {
        vec3 d = uPointPos[i].xyz - world;
        float dist = length(d);
        float k = clamp(1.0 - dist / uPointPos[i].w, 0.0, 1.0);
        // Wrapped so a blast also shows on faces turned a little away from it.
        float facing = 0.3 + 0.7 * max(dot(n, d / max(dist, 1e-4)), 0.0);
        sum += uPointColor[i] * (k * k * facing);
    }
    return sum;
}
#endif
float Lit() {
#if SHADOW_TAPS == 0
    return 1.0;
#else
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    float z = p.z - 0.0015;
#if SHADOW_TAPS == 1
    float lit = texture(uShadowMap, vec3(p.xy, z));
#else
    // Each tap is a linear compare, which already blends the four nearest depth tests; a few of them
    // spread across the kernel give a soft edge that many hard taps would cost on a software rasteriser.
    const int n = SHADOW_TAPS;
    float r = float(uShadowFilter);
    float step = 2.0 * r / float(n - 1) * uShadowTexel;
    float start = -r * uShadowTexel;
    float lit = 0.0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            lit += texture(uShadowMap, vec3(p.xy + vec2(start + float(i) * step, start + float(j) * step), z));
    lit /= float(n * n);
#endif
    bool outside = p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0;
    return outside ? 1.0 : lit;
#endif
}
#if TEX_MODE == 2
// Facades repeat by world position: walls by their run and height, floors and roofs from above.
vec2 WorldUv(vec3 n) {
    vec3 a = abs(n);
    if (a.y > 0.7) return vWorld.xz * uTexTile;
    float run = a.x > a.z ? (n.x > 0.0 ? -vWorld.z : vWorld.z) : (n.z > 0.0 ? vWorld.x : -vWorld.x);
    return vec2(run * uTexTile.x, 1.0 - vWorld.y * uTexTile.y);
}
#endif
void main() {
    vec3 n = normalize(vNormal);
#if TEX_MODE == 0
    vec4 tex = vec4(1.0);
#elif TEX_MODE == 1
    vec4 tex = texture(uTex, vUv);
#else
    vec4 tex = texture(uTex, WorldUv(n));
#endif
    vec3 glow = vec3(0.0);
#if TEX_MODE != 0
    if (uGlowMask != 0) {
        glow = uWindowLight * tex.a;
        tex.a = 1.0;
    }
#endif
    vec4 base = vColor * tex;
    float diffuse = max(dot(n, -uLightDir), 0.0);
    float shade = diffuse > 0.0 ? mix(1.0, Lit(), uShadowStrength) : 1.0;
    // Sky light from above, the ground's bounce from below.
    vec3 ambient = mix(uGroundAmbient, uAmbient, n.y * 0.5 + 0.5);
    vec3 color = base.rgb * (ambient + uLightColor * diffuse * shade) + vEmissive + glow;
#if POINT_LIGHTS
    color += base.rgb * PointLights(n, vWorld);
#endif
    // Material highlight (Blinn-Phong), in the sun only.
    if (vSpecular.x > 0.0 && diffuse > 0.0) {
        vec3 h = normalize(normalize(uCameraPos - vWorld) - uLightDir);
        color += uLightColor * (vSpecular.x * shade * pow(max(dot(n, h), 0.0), vSpecular.y));
    }
#if FOG_MODE != 0
    float d = length(vWorld - uCameraPos);
#if FOG_MODE == 1
    float f = clamp((uFogParams.y - d) / max(uFogParams.y - uFogParams.x, 1e-3), 0.0, 1.0);
#else
    float f = exp(-uFogParams.z * d);
#endif
    color = mix(uFogColor, color, f);
#endif
    fragColor = vec4(color, base.a);
}

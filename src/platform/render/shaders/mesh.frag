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
uniform int uFogMode;
uniform vec3 uFogColor;
uniform vec3 uFogParams;
uniform float uShadowStrength;
uniform int uShadows;
uniform int uShadowFilter;  // soft-edge kernel radius in shadow-map texels; 0 = hard edges
uniform float uShadowTexel;
uniform vec2 uTexTile;
uniform int uGlowMask;
out vec4 fragColor;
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
float Lit() {
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (uShadows == 0 || p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float z = p.z - 0.0015;
    // Each tap is a linear compare, which already blends the four nearest depth tests; a few of them
    // spread across the kernel give a soft edge that many hard taps would cost on a software rasteriser.
    int r = clamp(uShadowFilter, 0, 8);
    if (r == 0) return texture(uShadowMap, vec3(p.xy, z));
    int n = min(r + 1, 4);
    float step = 2.0 * float(r) / float(n - 1) * uShadowTexel;
    float start = -float(r) * uShadowTexel;
    float sum = 0.0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            sum += texture(uShadowMap, vec3(p.xy + vec2(start + float(i) * step, start + float(j) * step), z));
    return sum / float(n * n);
}
// Facades repeat by world position: walls by their run and height, floors and roofs from above.
vec2 WorldUv(vec3 n) {
    vec3 a = abs(n);
    if (a.y > 0.7) return vWorld.xz * uTexTile;
    float run = a.x > a.z ? (n.x > 0.0 ? -vWorld.z : vWorld.z) : (n.z > 0.0 ? vWorld.x : -vWorld.x);
    return vec2(run * uTexTile.x, 1.0 - vWorld.y * uTexTile.y);
}
void main() {
    vec3 n = normalize(vNormal);
    vec4 tex = texture(uTex, uTexTile.x > 0.0 ? WorldUv(n) : vUv);
    vec3 glow = vec3(0.0);
    if (uGlowMask != 0) {
        glow = uWindowLight * tex.a;
        tex.a = 1.0;
    }
    vec4 base = vColor * tex;
    float diffuse = max(dot(n, -uLightDir), 0.0);
    float shade = diffuse > 0.0 ? mix(1.0, Lit(), uShadowStrength) : 1.0;
    // Sky light from above, the ground's bounce from below.
    vec3 ambient = mix(uGroundAmbient, uAmbient, n.y * 0.5 + 0.5);
    vec3 color = base.rgb * (ambient + uLightColor * diffuse * shade) + vEmissive + glow;
    if (uPointCount > 0) color += base.rgb * PointLights(n, vWorld);
    // Material highlight (Blinn-Phong), in the sun only.
    if (vSpecular.x > 0.0 && diffuse > 0.0) {
        vec3 h = normalize(normalize(uCameraPos - vWorld) - uLightDir);
        color += uLightColor * (vSpecular.x * shade * pow(max(dot(n, h), 0.0), vSpecular.y));
    }
    if (uFogMode != 0) {
        float d = length(vWorld - uCameraPos);
        float f = uFogMode == 1 ? clamp((uFogParams.y - d) / max(uFogParams.y - uFogParams.x, 1e-3), 0.0, 1.0)
                                : exp(-uFogParams.z * d);
        color = mix(uFogColor, color, f);
    }
    fragColor = vec4(color, base.a);
}

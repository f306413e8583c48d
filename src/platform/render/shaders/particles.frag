in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float d = length(vCorner) * 2.0;
    float a = vColor.a * clamp(1.0 - d * d, 0.0, 1.0);
    if (a < 0.01) discard;
    fragColor = vec4(vColor.rgb, a);
}

in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in float vRadial;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    float cut = 1.0;
    if (vRadial > 1.5) {
        // The inscribed ellipse, its edge smoothed over about a pixel.
        float r = length((vLocal - vec2(0.5)) * 2.0);
        float edge = max(fwidth(r), 1e-4);
        cut = 1.0 - smoothstep(1.0 - edge, 1.0, r);
        if (cut <= 0.0) discard;
    } else if (vRadial >= 0.0) {
        // Angle clockwise from 12 o'clock; local y runs downward.
        vec2 d = vLocal - vec2(0.5);
        float a = atan(d.x, -d.y);
        if (a < 0.0) a += 6.28318530718;
        if (a > vRadial * 6.28318530718) discard;
    }
    fragColor = vColor * texture(uTex, vUv);
    fragColor.a *= cut;
}

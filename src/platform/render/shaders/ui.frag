in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in float vRadial;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    if (vRadial >= 0.0) {
        // Angle clockwise from 12 o'clock; local y runs downward.
        vec2 d = vLocal - vec2(0.5);
        float a = atan(d.x, -d.y);
        if (a < 0.0) a += 6.28318530718;
        if (a > vRadial * 6.28318530718) discard;
    }
    fragColor = vColor * texture(uTex, vUv);
}

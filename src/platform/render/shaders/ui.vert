layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in float aRadial;
uniform mat4 uProj;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
out float vRadial;
void main() {
    vUv = aUv;
    vColor = aColor;
    vLocal = aLocal;
    vRadial = aRadial;
    gl_Position = uProj * vec4(aPos, 0.0, 1.0);
}

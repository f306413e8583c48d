#include "platform/render/Primitives.h"

#include <algorithm>
#include <cmath>

namespace ms::gfx {

namespace {

class MeshBuilder {
public:
    std::uint32_t Add(const Vec3& p, const Vec3& n, float u, float v) {
        mesh_.vertices.push_back({p, n.Normalized(), u, v});
        return static_cast<std::uint32_t>(mesh_.vertices.size() - 1);
    }
    // Orients the triangle from its vertex normals so every generator gets the winding right;
    // zero-area triangles (at poles) are dropped.
    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const auto& va = mesh_.vertices[a];
        const auto& vb = mesh_.vertices[b];
        const auto& vc = mesh_.vertices[c];
        const Vec3 cross = Cross(vb.position - va.position, vc.position - va.position);
        if (cross.SqrLength() < 1e-12f) return;
        if (Dot(cross, va.normal + vb.normal + vc.normal) < 0) std::swap(b, c);
        mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
    }
    void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
    // A flat face of the unit cube with outward normal n.
    void CubeFace(const Vec3& n, const Vec3& u) {
        const Vec3 v = Cross(n, u);
        const Vec3 c = n * 0.5f;
        const auto i0 = Add(c - u * 0.5f - v * 0.5f, n, 0, 0);
        const auto i1 = Add(c + u * 0.5f - v * 0.5f, n, 1, 0);
        const auto i2 = Add(c + u * 0.5f + v * 0.5f, n, 1, 1);
        const auto i3 = Add(c - u * 0.5f + v * 0.5f, n, 0, 1);
        Quad(i0, i1, i2, i3);
    }
    MeshData Take() { return std::move(mesh_); }

private:
    MeshData mesh_;
};

// Latitude-longitude sphere of radius 0.5; with `stretch` the two halves are pulled apart by that
// much, which makes a capsule.
MeshData RoundShape(int segments, int rings, float stretch) {
    segments = std::max(segments, 3);
    rings = std::max(rings, 2) & ~1;  // even, so the equator is a ring
    MeshBuilder b;
    std::vector<std::uint32_t> prevRow;
    for (int i = 0; i <= rings + (stretch > 0 ? 1 : 0); ++i) {
        // With a stretch the equator ring appears twice, once per half.
        const int ring = (stretch > 0 && i > rings / 2) ? i - 1 : i;
        const float phi = (-90.0f + 180.0f * ring / rings) * kDeg2Rad;
        const float offset = stretch > 0 ? (i <= rings / 2 ? -stretch * 0.5f : stretch * 0.5f) : 0;
        std::vector<std::uint32_t> row;
        for (int j = 0; j <= segments; ++j) {
            const float theta = 2.0f * kPi * j / segments;
            const Vec3 n{std::cos(phi) * std::sin(theta), std::sin(phi), std::cos(phi) * std::cos(theta)};
            row.push_back(b.Add(n * 0.5f + Vec3{0, offset, 0}, n, static_cast<float>(j) / segments,
                                static_cast<float>(i) / (rings + (stretch > 0 ? 1 : 0))));
        }
        if (!prevRow.empty())
            for (int j = 0; j < segments; ++j) b.Quad(prevRow[j], prevRow[j + 1], row[j + 1], row[j]);
        prevRow = std::move(row);
    }
    return b.Take();
}

}  // namespace

MeshData Primitives::Make(PrimitiveShape shape) {
    switch (shape) {
        case PrimitiveShape::Box: return Box();
        case PrimitiveShape::Sphere: return Sphere();
        case PrimitiveShape::Cylinder: return Cylinder();
        case PrimitiveShape::Capsule: return Capsule();
        case PrimitiveShape::Plane: return Plane();
        case PrimitiveShape::Wedge: return Wedge();
    }
    return Box();
}

MeshData Primitives::Box() {
    MeshBuilder b;
    b.CubeFace(Vec3::Right(), Vec3::Forward() * -1.0f);
    b.CubeFace(-Vec3::Right(), Vec3::Forward());
    b.CubeFace(Vec3::Up(), Vec3::Right());
    b.CubeFace(-Vec3::Up(), Vec3::Right());
    b.CubeFace(Vec3::Forward(), Vec3::Right());
    b.CubeFace(-Vec3::Forward(), -Vec3::Right());
    return b.Take();
}

MeshData Primitives::Sphere(int segments, int rings) { return RoundShape(segments, rings, 0); }

MeshData Primitives::Capsule(int segments, int rings) { return RoundShape(segments, rings, 1.0f); }

MeshData Primitives::Cylinder(int segments) {
    segments = std::max(segments, 3);
    MeshBuilder b;
    std::vector<std::uint32_t> bottom, top;
    for (int j = 0; j <= segments; ++j) {
        const float theta = 2.0f * kPi * j / segments;
        const Vec3 n{std::sin(theta), 0, std::cos(theta)};
        const float u = static_cast<float>(j) / segments;
        bottom.push_back(b.Add(n * 0.5f + Vec3{0, -0.5f, 0}, n, u, 0));
        top.push_back(b.Add(n * 0.5f + Vec3{0, 0.5f, 0}, n, u, 1));
    }
    for (int j = 0; j < segments; ++j) b.Quad(bottom[j], bottom[j + 1], top[j + 1], top[j]);
    for (const float y : {-0.5f, 0.5f}) {
        const Vec3 n{0, y * 2, 0};
        const auto centre = b.Add({0, y, 0}, n, 0.5f, 0.5f);
        std::vector<std::uint32_t> rim;
        for (int j = 0; j <= segments; ++j) {
            const float theta = 2.0f * kPi * j / segments;
            const float s = std::sin(theta), c = std::cos(theta);
            rim.push_back(b.Add({s * 0.5f, y, c * 0.5f}, n, 0.5f + s * 0.5f, 0.5f + c * 0.5f));
        }
        for (int j = 0; j < segments; ++j) b.Triangle(centre, rim[j], rim[j + 1]);
    }
    return b.Take();
}

MeshData Primitives::Plane() {
    MeshBuilder b;
    const Vec3 n = Vec3::Up();
    const auto i0 = b.Add({-0.5f, 0, -0.5f}, n, 0, 0);
    const auto i1 = b.Add({0.5f, 0, -0.5f}, n, 1, 0);
    const auto i2 = b.Add({0.5f, 0, 0.5f}, n, 1, 1);
    const auto i3 = b.Add({-0.5f, 0, 0.5f}, n, 0, 1);
    b.Quad(i0, i1, i2, i3);
    return b.Take();
}

MeshData Primitives::Wedge() {
    MeshBuilder b;
    const float h = 0.5f;
    // Base and back face are full squares.
    b.CubeFace(-Vec3::Up(), Vec3::Right());
    b.CubeFace(Vec3::Forward(), Vec3::Right());
    // The slope runs from the front bottom edge to the back top edge.
    const Vec3 slope = Vec3{0, 1, -1}.Normalized();
    {
        const auto a = b.Add({-h, -h, -h}, slope, 0, 0);
        const auto c = b.Add({h, -h, -h}, slope, 1, 0);
        const auto d = b.Add({h, h, h}, slope, 1, 1);
        const auto e = b.Add({-h, h, h}, slope, 0, 1);
        b.Quad(a, c, d, e);
    }
    for (const float x : {-h, h}) {
        const Vec3 n{x * 2, 0, 0};
        b.Triangle(b.Add({x, -h, -h}, n, 0, 0), b.Add({x, -h, h}, n, 1, 0), b.Add({x, h, h}, n, 1, 1));
    }
    return b.Take();
}

}  // namespace ms::gfx

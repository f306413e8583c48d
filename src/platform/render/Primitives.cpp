/*
 * Generates triangle meshes for a small set of basic shapes. Each generator feeds vertices and
 * faces to a MeshBuilder, which settles winding and drops empty triangles, and then takes the
 * finished mesh out. Round shapes are rows of vertices joined by quads; bevelled ones come from
 * ConvexHull, which clips one polygon for each plane of a solid. Make picks the generator from a
 * ShapeParams and rounds sizes as Key does, so equal keys give equal meshes at the same detail.
 * Vertices are repeated where normals or texture coordinates differ, which keeps edges sharp.
 */
#include "platform/render/Primitives.h"

#include <algorithm>
#include <cmath>

namespace ms::gfx {

namespace {

// Holds one mesh while it grows. Callers must pass normals that point out of the solid, because
// Triangle derives the winding from them; in return they may list corners in either direction.
// Take moves the mesh out, so it comes last.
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
        // In Plane the first triangle has cross = (0, -1, 0) while its normals add up to (0, 3,
        // 0); the dot product is -3, so b and c change places.
        if (Dot(cross, va.normal + vb.normal + vc.normal) < 0) std::swap(b, c);
        mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
    }
    // The corners must run round the outline, as the cut goes from a to c. Where two neighbouring
    // corners meet at a pole, one half has no area and the other fills the gap.
    void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
    // A flat face of the unit cube with outward normal n.
    void CubeFace(const Vec3& n, const Vec3& u) {
        // u must be a unit vector at right angles to n; it also sets the direction of the first
        // texture coordinate.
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
        // With 6 rings and a stretch, i runs from 0 to 7 and ring goes 0, 1, 2, 3, 3, 4, 5, 6.
        // Rows 3 and 4 are the same equator moved down and up, and the quads between them form the
        // capsule's straight wall.
        const float phi = (-90.0f + 180.0f * ring / rings) * kDeg2Rad;
        const float offset = stretch > 0 ? (i <= rings / 2 ? -stretch * 0.5f : stretch * 0.5f) : 0;
        std::vector<std::uint32_t> row;
        // The last vertex repeats the first in place but has a first texture coordinate of 1, not
        // 0; sharing one vertex would squeeze the whole texture backwards into the last segment.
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

// Half-space dot(n, x) <= d.
struct HalfSpace {
    // Unit length and pointing out of the solid, so d is the plane's signed distance from the
    // origin.
    Vec3 n;
    float d;
};

// Starts with an 8 by 8 square in the face's plane, centred on the point nearest the origin, and
// cuts it by every other plane in turn. The solid's face must fit inside that square, or the
// square's own edge would become a border. Fewer than three points back means the other planes
// leave nothing of this face.
std::vector<Vec3> FacePolygon(const std::vector<HalfSpace>& planes, std::size_t face) {
    const HalfSpace& p = planes[face];
    // Up cannot serve as helper for a nearly vertical normal, because their cross product shrinks
    // towards zero.
    const Vec3 helper = std::fabs(p.n.y) < 0.9f ? Vec3::Up() : Vec3::Right();
    const Vec3 u = Cross(helper, p.n).Normalized();
    const Vec3 v = Cross(p.n, u);
    const Vec3 c = p.n * p.d;
    std::vector<Vec3> poly{c - u * 4 - v * 4, c + u * 4 - v * 4, c + u * 4 + v * 4, c - u * 4 + v * 4};
    std::vector<Vec3> next;
    for (std::size_t j = 0; j < planes.size() && poly.size() >= 3; ++j) {
        if (j == face) continue;
        next.clear();
        const HalfSpace& q = planes[j];
        for (std::size_t k = 0; k < poly.size(); ++k) {
            const Vec3& a = poly[k];
            const Vec3& b = poly[(k + 1) % poly.size()];
            const float da = Dot(q.n, a) - q.d, db = Dot(q.n, b) - q.d;
            if (da <= 1e-6f) next.push_back(a);
            // A crossing is added only when the ends lie clearly on opposite sides; an end on the
            // plane is already kept by the test above and would appear twice. With da = -1 and db
            // = 3 the factor is 0.25, a quarter of the way from a to b.
            if ((da < -1e-6f && db > 1e-6f) || (da > 1e-6f && db < -1e-6f)) next.push_back(a + (b - a) * (da / (da - db)));
        }
        poly.swap(next);
    }
    return poly;
}

// The convex solid where every half-space holds, each edge between two faces cut at `bevel` from
// it along both faces. Flat faces: each facet gets its plane's normal.
// `corners` are cuts added after the edges' (they need the faces' edges found first).
MeshData ConvexHull(std::vector<HalfSpace> planes, float bevel, const std::vector<HalfSpace>& corners = {}) {
    // Taken before any cut is appended, so the edge search covers the original faces and never
    // bevels a bevel.
    const std::size_t faces = planes.size();
    if (bevel > 0) {
        std::vector<std::vector<Vec3>> polys;
        for (std::size_t i = 0; i < faces; ++i) polys.push_back(FacePolygon(planes, i));
        for (std::size_t i = 0; i < faces; ++i)
            for (std::size_t j = i + 1; j < faces; ++j) {
                // Neighbours share two corners.
                std::vector<Vec3> shared;
                for (const Vec3& a : polys[i])
                    for (const Vec3& b : polys[j])
                        if (Distance(a, b) < 1e-4f) shared.push_back(a);
                if (shared.size() < 2) continue;
                const Vec3 n1 = planes[i].n, n2 = planes[j].n;
                const Vec3 e = Cross(n1, n2).Normalized();
                Vec3 t1 = Cross(e, n1);
                if (Dot(t1, n2) > 0) t1 = -t1;  // along face i, away from the edge
                const Vec3 n = (n1 + n2).Normalized();
                // For the right and top faces of the box with bevel 0.1, the edge lies at x = y =
                // 0.5 and t1 is (0, -1, 0), so the cut passes through x = 0.5, y = 0.4. Its normal
                // is halfway between the two, so it meets the top face at x = 0.4.
                planes.push_back({n, Dot(n, shared[0] + t1 * bevel)});
            }
        planes.insert(planes.end(), corners.begin(), corners.end());
    }
    MeshBuilder b;
    for (std::size_t i = 0; i < planes.size(); ++i) {
        const std::vector<Vec3> poly = FacePolygon(planes, i);
        if (poly.size() < 3) continue;
        const Vec3 n = planes[i].n;
        const Vec3 helper = std::fabs(n.y) < 0.9f ? Vec3::Up() : Vec3::Right();
        const Vec3 u = Cross(helper, n).Normalized(), v = Cross(n, u);
        std::vector<std::uint32_t> ids;
        for (const Vec3& p : poly) ids.push_back(b.Add(p, n, Dot(p, u) + 0.5f, Dot(p, v) + 0.5f));
        // A fan from the first corner is enough because the polygon is convex.
        for (std::size_t k = 1; k + 1 < ids.size(); ++k) b.Triangle(ids[0], ids[k], ids[k + 1]);
    }
    return b.Take();
}

std::vector<HalfSpace> BoxPlanes() {
    return {{Vec3::Right(), 0.5f}, {-Vec3::Right(), 0.5f}, {Vec3::Up(), 0.5f},
            {-Vec3::Up(), 0.5f}, {Vec3::Forward(), 0.5f}, {-Vec3::Forward(), 0.5f}};
}

// The cap of 2.55 keeps the result in 0..255, the 8 bits Key sets aside for it; 0.304 becomes 30.
int Hundredths(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 2.55f) * 100.0f)); }

}  // namespace

// Adds only the size that the shape uses, so a leftover bevel on a sphere does not make a second
// key. A box with bevel 0.1 gets 10 << 8 = 2560 on top of its shape value. The coarse flag of Make
// is not included, so a cache that holds both levels of detail must tell them apart itself.
std::uint64_t ShapeParams::Key() const {
    std::uint64_t k = static_cast<std::uint64_t>(shape);
    switch (shape) {
        case PrimitiveShape::Box:
        case PrimitiveShape::Wedge: k |= static_cast<std::uint64_t>(Hundredths(bevel)) << 8; break;
        case PrimitiveShape::Cylinder: k |= static_cast<std::uint64_t>(Hundredths(topRadius)) << 16; break;
        case PrimitiveShape::Torus: k |= static_cast<std::uint64_t>(Hundredths(thickness)) << 24; break;
        default: break;
    }
    return k;
}

MeshData Primitives::Make(const ShapeParams& p, bool coarse) {
    // Works from the rounded size to agree with Key: bevels of 0.101 and 0.104 share one mesh, and
    // 0.004 becomes 0 and gives the plain shape.
    const float bevel = Hundredths(p.bevel) / 100.0f;
    switch (p.shape) {
        case PrimitiveShape::Box: return bevel > 0 ? BevelledBox(bevel) : Box();
        case PrimitiveShape::Wedge: return bevel > 0 ? BevelledWedge(bevel) : Wedge();
        case PrimitiveShape::Cylinder: {
            const float top = Hundredths(p.topRadius) / 100.0f;
            return TaperedCylinder(top, coarse ? 8 : 12);
        }
        case PrimitiveShape::Sphere: return coarse ? Sphere(8, 6) : Sphere();
        case PrimitiveShape::Capsule: return coarse ? Capsule(8, 6) : Capsule();
        case PrimitiveShape::Hemisphere: return coarse ? Hemisphere(8, 2) : Hemisphere();
        case PrimitiveShape::Torus: {
            const float t = Hundredths(p.thickness) / 100.0f;
            return coarse ? Torus(t, 12, 4) : Torus(t);
        }
        case PrimitiveShape::Plane: return Plane();
    }
    return Box();
}

MeshData Primitives::BevelledBox(float bevel) {
    bevel = std::clamp(bevel, 0.0f, 0.25f);
    // Each corner cut through the corners of the three cut faces, so it is a small triangle.
    std::vector<HalfSpace> corners;
    // With bevel 0.1 the cut faces round a corner end at (0.5, 0.4, 0.4) and its permutations.
    // Their coordinates add up to 1.3 = 1.5 - 2 * 0.1, so a plane at 1.3 / sqrt(3) passes through
    // all three.
    for (const float x : {-1.0f, 1.0f})
        for (const float y : {-1.0f, 1.0f})
            for (const float z : {-1.0f, 1.0f}) corners.push_back({Vec3{x, y, z}.Normalized(), (1.5f - 2 * bevel) / std::sqrt(3.0f)});
    return ConvexHull(BoxPlanes(), bevel, corners);
}

MeshData Primitives::BevelledWedge(float bevel) {
    std::vector<HalfSpace> planes = BoxPlanes();
    // Both erasures count on the order in BoxPlanes. After this one the list is right, left,
    // bottom, +Z, -Z, so index 4 is the -Z face.
    planes.erase(planes.begin() + 2);  // the top: the slope takes its place
    planes.erase(planes.begin() + 4);  // the front
    planes.push_back({Vec3{0, 1, -1}.Normalized(), 0});
    return ConvexHull(std::move(planes), std::clamp(bevel, 0.0f, 0.25f));
}

MeshData Primitives::TaperedCylinder(float topRadius, int segments) {
    segments = std::max(segments, 3);
    const float r0 = 0.5f, r1 = 0.5f * std::clamp(topRadius, 0.0f, 1.0f);
    MeshBuilder b;
    std::vector<std::uint32_t> bottom, top;
    for (int j = 0; j <= segments; ++j) {
        const float theta = 2.0f * kPi * j / segments;
        const Vec3 radial{std::sin(theta), 0, std::cos(theta)};
        // The side leans in by r0 - r1 over a height of 1, so raising the normal by that amount
        // makes it perpendicular to the side. A topRadius of 0.5 gives 0.25.
        const Vec3 n = radial + Vec3{0, r0 - r1, 0};
        const float u = static_cast<float>(j) / segments;
        bottom.push_back(b.Add(radial * r0 + Vec3{0, -0.5f, 0}, n, u, 0));
        top.push_back(b.Add(radial * r1 + Vec3{0, 0.5f, 0}, n, u, 1));
    }
    for (int j = 0; j < segments; ++j) b.Quad(bottom[j], bottom[j + 1], top[j + 1], top[j]);
    for (const float y : {-0.5f, 0.5f}) {
        const float r = y < 0 ? r0 : r1;
        // A cone needs no top cap: its upper ring has shrunk to a point.
        if (r <= 0) continue;
        const Vec3 n{0, y * 2, 0};
        const auto centre = b.Add({0, y, 0}, n, 0.5f, 0.5f);
        std::vector<std::uint32_t> rim;
        for (int j = 0; j <= segments; ++j) {
            const float theta = 2.0f * kPi * j / segments;
            const float s = std::sin(theta), c = std::cos(theta);
            rim.push_back(b.Add({s * r, y, c * r}, n, 0.5f + s * 0.5f, 0.5f + c * 0.5f));
        }
        for (int j = 0; j < segments; ++j) b.Triangle(centre, rim[j], rim[j + 1]);
    }
    return b.Take();
}

// The dome rises from y = 0 to 0.5, so the origin lies in the flat base and not at half height.
MeshData Primitives::Hemisphere(int segments, int rings) {
    segments = std::max(segments, 3);
    rings = std::max(rings, 1);
    MeshBuilder b;
    std::vector<std::uint32_t> prevRow;
    for (int i = 0; i <= rings; ++i) {
        const float phi = 90.0f * i / rings * kDeg2Rad;
        std::vector<std::uint32_t> row;
        for (int j = 0; j <= segments; ++j) {
            const float theta = 2.0f * kPi * j / segments;
            const Vec3 n{std::cos(phi) * std::sin(theta), std::sin(phi), std::cos(phi) * std::cos(theta)};
            row.push_back(b.Add(n * 0.5f, n, static_cast<float>(j) / segments, static_cast<float>(i) / rings));
        }
        if (!prevRow.empty())
            for (int j = 0; j < segments; ++j) b.Quad(prevRow[j], prevRow[j + 1], row[j + 1], row[j]);
        prevRow = std::move(row);
    }
    const Vec3 down = -Vec3::Up();
    const auto centre = b.Add({0, 0, 0}, down, 0.5f, 0.5f);
    std::vector<std::uint32_t> rim;
    for (int j = 0; j <= segments; ++j) {
        const float theta = 2.0f * kPi * j / segments;
        const float s = std::sin(theta), c = std::cos(theta);
        rim.push_back(b.Add({s * 0.5f, 0, c * 0.5f}, down, 0.5f + s * 0.5f, 0.5f + c * 0.5f));
    }
    for (int j = 0; j < segments; ++j) b.Triangle(centre, rim[j], rim[j + 1]);
    return b.Take();
}

MeshData Primitives::Torus(float thickness, int segments, int sides) {
    segments = std::max(segments, 3);
    sides = std::max(sides, 3);
    const float r = 0.5f * std::clamp(thickness, 0.05f, 0.9f);
    // Keeps the outer edge at 0.5 for every thickness: 0.3 gives a tube radius of 0.15 round a
    // circle of 0.35, leaving a hole of radius 0.2. From 0.5 upward the hole is closed.
    const float major = 0.5f - r;
    MeshBuilder b;
    std::vector<std::uint32_t> prevRow;
    for (int i = 0; i <= segments; ++i) {
        const float theta = 2.0f * kPi * i / segments;
        const Vec3 radial{std::sin(theta), 0, std::cos(theta)};
        std::vector<std::uint32_t> row;
        for (int j = 0; j <= sides; ++j) {
            const float phi = 2.0f * kPi * j / sides;
            const Vec3 n = radial * std::cos(phi) + Vec3{0, std::sin(phi), 0};
            row.push_back(b.Add(radial * major + n * r, n, static_cast<float>(i) / segments, static_cast<float>(j) / sides));
        }
        if (!prevRow.empty())
            for (int j = 0; j < sides; ++j) b.Quad(prevRow[j], prevRow[j + 1], row[j + 1], row[j]);
        prevRow = std::move(row);
    }
    return b.Take();
}

MeshData Primitives::Make(PrimitiveShape shape) {
    switch (shape) {
        case PrimitiveShape::Box: return Box();
        case PrimitiveShape::Sphere: return Sphere();
        case PrimitiveShape::Cylinder: return Cylinder();
        case PrimitiveShape::Capsule: return Capsule();
        case PrimitiveShape::Plane: return Plane();
        case PrimitiveShape::Wedge: return Wedge();
        case PrimitiveShape::Hemisphere: return Hemisphere();
        case PrimitiveShape::Torus: return Torus(0.3f);
    }
    return Box();
}

// Each corner needs a normal for each of its three faces, hence 24 vertices for 12 triangles.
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
    // The caps get rim vertices of their own, since those of the side have normals pointing
    // outward; y * 2 gives the unit normal, down or up.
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
        // C++ leaves the order of the three Add calls open, so vertex numbers may differ between
        // compilers; the triangle is the same, as Triangle sets the winding.
        b.Triangle(b.Add({x, -h, -h}, n, 0, 0), b.Add({x, -h, h}, n, 1, 0), b.Add({x, h, h}, n, 1, 1));
    }
    return b.Take();
}

}  // namespace ms::gfx

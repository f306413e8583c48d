/*
 * Turns a scene's colliders into the triangles and solid boxes a navmesh is built from. Collect
 * walks the objects, drops those that are inactive or about to be removed, and hands each fitting
 * collider to AddBoxCorners or AddPlane. Both map local corners through the object's transform and
 * then choose between a simple axis-aligned form and plain triangles.
 */
#include "platform/navigationcomp/NavSceneGeometry.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>
#include <string_view>

#include "platform/core/Scene.h"
#include "platform/physicscomp/BoxCollider.h"
#include "platform/physicscomp/MeshCollider.h"
#include "platform/physicscomp/Rigidbody.h"

namespace ms {
namespace {

// The hierarchy flag is only set once objects enter the world, which is after a load's systems ran.
bool ActiveChain(const GameObject& o) {
    for (const Transform* t = &o.transform(); t; t = t->parent()) {
        if (!t->gameObject().activeSelf()) return false;
    }
    return true;
}

// Looks at the object and its ancestors, since a body above it would carry the collider along.
bool Static(const GameObject& o) {
    for (const Transform* t = &o.transform(); t; t = t->parent()) {
        if (t->gameObject().GetComponent<Rigidbody>()) return false;
    }
    return true;
}

// Corner i has x from bit 0, y from bit 1, z from bit 2 (as NavGeometry::AddBox).
void AddBoxCorners(NavGeometry& g, const Transform& t, const Vec3& center, const Vec3& size) {
    std::array<Vec3, 8> c;
    Vec3 lo = {INFINITY, INFINITY, INFINITY};
    Vec3 hi = {-INFINITY, -INFINITY, -INFINITY};
    for (int i = 0; i < 8; ++i) {
        const Vec3 local = center + Vec3{(i & 1 ? 0.5f : -0.5f) * size.x, (i & 2 ? 0.5f : -0.5f) * size.y,
                                         (i & 4 ? 0.5f : -0.5f) * size.z};
        c[i] = t.TransformPoint(local);
        lo = {std::min(lo.x, c[i].x), std::min(lo.y, c[i].y), std::min(lo.z, c[i].z)};
        hi = {std::max(hi.x, c[i].x), std::max(hi.y, c[i].y), std::max(hi.z, c[i].z)};
    }
    // Axis aligned when every corner sits on its bounding box's corners.
    const float eps = 1e-3f * std::max({1.0f, hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
    bool aligned = true;
    for (const Vec3& p : c) {
        const bool onX = std::abs(p.x - lo.x) < eps || std::abs(p.x - hi.x) < eps;
        const bool onY = std::abs(p.y - lo.y) < eps || std::abs(p.y - hi.y) < eps;
        const bool onZ = std::abs(p.z - lo.z) < eps || std::abs(p.z - hi.z) < eps;
        aligned = aligned && onX && onY && onZ;
    }
    if (aligned) {
        g.AddBox(lo, hi, true);
        return;
    }
    // Two triangles per side, ordered so that the cross product of the first two edges points
    // outwards unless the transform mirrors the box: 2, 6, 7 gives +y, the top.
    static constexpr int kFaces[12][3] = {
        {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}, {0, 1, 5}, {0, 5, 4},
        {2, 6, 7}, {2, 7, 3}, {0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6},
    };
    for (const auto& f : kFaces) g.AddTriangle(c[f[0]], c[f[1]], c[f[2]]);
}

void AddPlane(NavGeometry& g, const Transform& t, const Vec3& center) {
    const Vec3 a = t.TransformPoint(center + Vec3{-5, 0, -5});
    const Vec3 b = t.TransformPoint(center + Vec3{5, 0, -5});
    const Vec3 c = t.TransformPoint(center + Vec3{5, 0, 5});
    const Vec3 d = t.TransformPoint(center + Vec3{-5, 0, 5});
    const float eps = 1e-4f;
    const bool level = std::abs(a.y - b.y) < eps && std::abs(a.y - c.y) < eps && std::abs(a.y - d.y) < eps;
    // AddGround covers the bounding rectangle, so the edge from a to b must run along x or z.
    // Turned by 45 degrees, a 10 unit plane would have a 14.1 unit rectangle and gain floor it
    // does not have.
    const bool square = (std::abs(a.x - b.x) < eps || std::abs(a.z - b.z) < eps);
    if (level && square) {
        // Large level grounds are split into cells, which keeps the build well conditioned.
        const float minX = std::min({a.x, b.x, c.x, d.x}), maxX = std::max({a.x, b.x, c.x, d.x});
        const float minZ = std::min({a.z, b.z, c.z, d.z}), maxZ = std::max({a.z, b.z, c.z, d.z});
        g.AddGround(minX, minZ, maxX, maxZ, a.y, 10.0f);
        return;
    }
    g.AddTriangle(a, b, c);
    g.AddTriangle(a, c, d);
}

// Lowers only s, so name must be given in lower case.
bool NameIs(const std::string& s, std::string_view name) {
    if (s.size() != name.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(s[i])) != name[i]) return false;
    }
    return true;
}

}  // namespace

NavGeometry NavSceneGeometry::Collect(const Scene& scene) {
    NavGeometry g;
    for (const auto& object : scene.Objects()) {
        const GameObject& o = *object;
        if (o.IsPendingRemoval() || !ActiveChain(o)) continue;
        // The walk up the parents is done at most once per object, and not at all when it has only
        // planes.
        bool checkedStatic = false, isStatic = false;
        for (const auto& c : o.Components()) {
            const auto* collider = dynamic_cast<const Collider*>(c.get());
            if (!collider || !collider->IsEnabled() || collider->isTrigger) continue;
            const auto* box = dynamic_cast<const BoxCollider*>(collider);
            const auto* mesh = dynamic_cast<const MeshCollider*>(collider);
            if (!box && !mesh) continue;
            // A plane stays where it was placed even under a body; everything else must not ride one.
            const bool plane = mesh && NameIs(mesh->mesh, "plane");
            if (!plane && !checkedStatic) {
                isStatic = Static(o);
                checkedStatic = true;
            }
            if (!plane && !isStatic) continue;
            if (box) {
                AddBoxCorners(g, o.transform(), box->center, box->size);
            } else if (plane) {
                AddPlane(g, o.transform(), mesh->center);
            } else if (mesh->mesh.empty() || NameIs(mesh->mesh, "box") || NameIs(mesh->mesh, "cube")) {
                // Mesh boxes are one local unit wide and get their size from the transform; a mesh
                // of any other name adds nothing.
                AddBoxCorners(g, o.transform(), mesh->center, Vec3::One());
            }
        }
    }
    return g;
}

}  // namespace ms

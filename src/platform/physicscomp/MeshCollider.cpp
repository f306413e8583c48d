/*
 * Turns a mesh name into collision geometry. MeshKind sorts the name into a kind, and the shape,
 * the change key and the right to ride a body all follow from that kind, so they cannot disagree.
 * The base class calls them when joining the world and before steps.
 */
#include "platform/physicscomp/MeshCollider.h"

#include <cctype>

#include "platform/core/Bind.h"
#include "platform/core/Diagnostic.h"

namespace ms {
namespace {

// Only `s` is lowered, so `name` must be lower case. The final length check rejects longer names:
// "boxes" matches three letters of "box", but 3 is not 5.
bool NameIs(const std::string& s, const char* name) {
    std::size_t i = 0;
    for (; name[i]; ++i) {
        if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != name[i]) return false;
    }
    return i == s.size();
}

constexpr float kPlaneHalf = 5.0f;  // the built-in plane is 10 x 10

}  // namespace

void MeshCollider::Bind(TypeBuilder<MeshCollider>& t) { t.Field("mesh", &MeshCollider::mesh); }

MeshCollider::Kind MeshCollider::MeshKind() const {
    if (mesh.empty() || NameIs(mesh, "box") || NameIs(mesh, "cube")) return Kind::Box;
    if (NameIs(mesh, "plane")) return Kind::Plane;
    return Kind::Unknown;
}

bool MeshCollider::CanRide() const { return MeshKind() == Kind::Box; }

std::optional<ShapeDesc> MeshCollider::MakeShape(const Vec3& scale) const {
    switch (MeshKind()) {
        case Kind::Box:
            return BoxShape{Vec3{}, scale};
        case Kind::Plane: {
            // Half extents: a scale of 2 along X gives corners at -10 and 10. The Y scale has no
            // effect on a flat square.
            const float x = kPlaneHalf * scale.x, z = kPlaneHalf * scale.z;
            MeshShape plane;
            plane.vertices = {{-x, 0, -z}, {x, 0, -z}, {x, 0, z}, {-x, 0, z}};
            plane.indices = {0, 1, 2, 0, 2, 3};
            return plane;
        }
        case Kind::Unknown:
            break;
    }
    Diagnose(DebugName(), "unknown mesh '" + mesh + "' (expected \"box\" or \"plane\"); it does not collide");
    return std::nullopt;
}

// Holds the kind, not the text, so changing "box" to "cube" rebuilds nothing.
Collider::ShapeKey MeshCollider::Key() const { return {{static_cast<float>(MeshKind()), 0.0f, 0.0f, 0.0f}}; }

}  // namespace ms

#pragma once

#include "platform/navigation/NavGeometry.h"

namespace ms {

class Scene;

// The static level geometry of a scene as navmesh input: every enabled, non-trigger BoxCollider and
// MeshCollider ("box" or "plane") on an active object with no Rigidbody on it or above it, placed by
// its world transform. Axis-aligned boxes are listed as solids (no floor inside them); turned boxes
// give their surfaces only. Works on a scene whose objects have not woken yet (during a load).
class NavSceneGeometry {
public:
    static NavGeometry Collect(const Scene& scene);
};

}  // namespace ms

#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/navigation/NavGeometry.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshBuilder.h"

namespace ms::test {

// A 40 x 40 floor (two tiles per side at the default settings) with an 8 x 8 box in the middle.
constexpr float kFloorHalf = 20.0f;
constexpr float kBoxHalf = 4.0f;

inline NavGeometry FloorWithBox() {
    NavGeometry g;
    g.AddGround(-kFloorHalf, -kFloorHalf, kFloorHalf, kFloorHalf, 0.0f, 10.0f);
    g.AddBox({-kBoxHalf, 0.0f, -kBoxHalf}, {kBoxHalf, 3.0f, kBoxHalf});
    return g;
}

inline bool InsideBoxFootprint(const Vec3& p, float margin) {
    return std::abs(p.x) < kBoxHalf + margin && std::abs(p.z) < kBoxHalf + margin;
}

// Built once: every crowd and query test walks the same mesh.
inline const NavMesh& FloorMesh() {
    static const std::unique_ptr<NavMesh> mesh = [] {
        const NavBuildResult built = NavMeshBuilder::Build(FloorWithBox(), {});
        EXPECT_TRUE(built.Ok()) << built.error;
        std::string error;
        auto loaded = NavMesh::FromData(built.data, error);
        EXPECT_NE(loaded, nullptr) << error;
        return loaded;
    }();
    return *mesh;
}

}  // namespace ms::test

#pragma once

#include "platform/core/Math.h"

namespace ms::gfx {

// 4x4 matrix stored column by column, as OpenGL reads it: element (row r, column c) is m[c * 4 + r].
// Follows the engine's left-handed frame (Y up, +Z forward, +X right): the camera looks along +Z and
// clip depth runs from -1 at the near plane to +1 at the far plane.
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 Identity() { return {}; }
    static Mat4 Translation(const Vec3& t);
    static Mat4 Scaling(const Vec3& s);
    static Mat4 Rotation(const Quat& q);
    // Scale, then rotate, then translate.
    static Mat4 Trs(const Vec3& position, const Quat& rotation, const Vec3& scale = Vec3::One());
    // World-to-camera matrix of a camera placed at `position` with rotation `rotation`.
    static Mat4 View(const Vec3& position, const Quat& rotation);
    // World-to-camera matrix of a camera at `eye` looking at `target`.
    static Mat4 LookAt(const Vec3& eye, const Vec3& target, const Vec3& up = Vec3::Up());
    static Mat4 Perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane);
    static Mat4 Orthographic(float left, float right, float bottom, float top, float nearPlane,
                             float farPlane);

    float At(int row, int col) const { return m[col * 4 + row]; }
    float& At(int row, int col) { return m[col * 4 + row]; }

    Mat4 operator*(const Mat4& o) const;
    // Applies the matrix to a point, with the perspective divide.
    Vec3 TransformPoint(const Vec3& p) const;
    // Applies the upper 3x3 part only (no translation).
    Vec3 TransformVector(const Vec3& v) const;
    Vec3 Translation() const { return {m[12], m[13], m[14]}; }
    // General inverse; a singular matrix gives the identity.
    Mat4 Inverse() const;
};

}  // namespace ms::gfx

/*
 * Implements the rotation maths: building quaternions from an axis, Euler angles or a view
 * direction, turning vectors, reading angles back and blending. Euler and EulerAngles must keep
 * the same turn order, Y * X * Z, or angles would not survive the round trip. The formulas that
 * rotate, compare or blend expect unit quaternions. Near-zero lengths and rounding past ±1 are
 * caught before a division or an inverse trigonometric call where they would give NaN.
 */
#include "platform/core/Math.h"

#include <algorithm>

namespace ms {

Quat Quat::AngleAxis(float degrees, const Vec3& axis) {
    const Vec3 n = axis.Normalized();
    const float half = degrees * kDeg2Rad * 0.5f;
    const float s = std::sin(half);
    // A quaternion holds the half angle: 90 degrees about Y gives about (0, 0.707, 0, 0.707).
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat Quat::Euler(const Vec3& d) {
    // The product of the turns about y, then x, then z, written out: animators set a rotation per
    // part each frame, and the general product with its axis normalisations cost several times more.
    const float hx = d.x * kDeg2Rad * 0.5f;
    const float hy = d.y * kDeg2Rad * 0.5f;
    const float hz = d.z * kDeg2Rad * 0.5f;
    const float sx = std::sin(hx), cx = std::cos(hx);
    const float sy = std::sin(hy), cy = std::cos(hy);
    const float sz = std::sin(hz), cz = std::cos(hz);
    return {cy * sx * cz + sy * cx * sz, sy * cx * cz - cy * sx * sz, cy * cx * sz - sy * sx * cz,
            cy * cx * cz + sy * sx * sz};
}

Quat Quat::Normalized() const {
    const float len = std::sqrt(x * x + y * y + z * z + w * w);
    if (len < 1e-12f) return Identity();
    return {x / len, y / len, z / len, w / len};
}

Vec3 Quat::operator*(const Vec3& v) const {
    // v' = v + 2w(q x v) + 2 q x (q x v)
    const Vec3 q{x, y, z};
    const Vec3 t = Cross(q, v) * 2.0f;
    return v + t * w + Cross(q, t);
}

Vec3 Quat::EulerAngles() const {
    // Matrix of q = Ry * Rx * Rz; pitch from m12 = -sin(x).
    const float m12 = 2.0f * (y * z - w * x);
    // Rounding can push the sine slightly past 1, for which asin gives NaN.
    const float sx = std::clamp(-m12, -1.0f, 1.0f);
    float ex, ey, ez;
    if (std::fabs(sx) > 0.99999f) {
        // Gimbal lock: fold the roll into the yaw.
        ex = std::asin(sx);
        const float m20 = 2.0f * (x * z - w * y);
        const float m00 = 1.0f - 2.0f * (y * y + z * z);
        // With the pitch at ±90 yaw and roll turn about the same axis, so only their combination
        // can be found: pitch 90, yaw 50, roll 20 reads back as yaw 30, roll 0.
        ey = std::atan2(-m20, m00);
        ez = 0.0f;
    } else {
        ex = std::asin(sx);
        const float m02 = 2.0f * (x * z + w * y);
        const float m22 = 1.0f - 2.0f * (x * x + y * y);
        const float m10 = 2.0f * (x * y + w * z);
        const float m11 = 1.0f - 2.0f * (x * x + z * z);
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    }
    return {WrapDegrees(ex * kRad2Deg), WrapDegrees(ey * kRad2Deg), WrapDegrees(ez * kRad2Deg)};
}

Quat Quat::LookRotation(const Vec3& forward, const Vec3& up) {
    Vec3 f = forward.Normalized();
    if (f.SqrLength() < 1e-12f) return Identity();
    Vec3 r = Cross(up, f);
    if (r.SqrLength() < 1e-12f) r = Cross(Vec3::Forward(), f);  // looking straight up or down
    // Reached when forward is parallel both to up and to the Z axis, as with both at +Z, where the
    // two cross products vanish.
    if (r.SqrLength() < 1e-12f) r = Vec3::Right();
    r = r.Normalized();
    const Vec3 u = Cross(f, r);
    // Columns r, u, f form the rotation matrix.
    const float m00 = r.x, m01 = u.x, m02 = f.x;
    const float m10 = r.y, m11 = u.y, m12 = f.y;
    const float m20 = r.z, m21 = u.z, m22 = f.z;
    // Each branch solves first for a component that is at least about 0.5 in size, and s is four
    // times it, so the divisions stay accurate. The identity has trace 3, giving s = 4 and w = 1;
    // a half turn about Y has trace -1 and takes the m11 branch with y = 1.
    const float trace = m00 + m11 + m22;
    Quat q;
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

Quat Quat::Slerp(const Quat& a, const Quat& bIn, float t) {
    Quat b = bIn;
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation; flipping one when the dot product is negative makes the
    // blend take the shorter way round.
    if (d < 0.0f) { b = {-b.x, -b.y, -b.z, -b.w}; d = -d; }
    // For nearly equal rotations sin(theta) nears 0 and the division below would break down, so a
    // straight blend, normalised again, stands in.
    if (d > 0.9995f) {
        return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
            .Normalized();
    }
    const float theta = std::acos(d);
    const float sa = std::sin((1.0f - t) * theta) / std::sin(theta);
    const float sb = std::sin(t * theta) / std::sin(theta);
    return {a.x * sa + b.x * sb, a.y * sa + b.y * sb, a.z * sa + b.z * sb, a.w * sa + b.w * sb};
}
float Angle(const Quat& a, const Quat& b) {
    const float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    // The dot product is the cosine of half the angle, hence the 2. The cap keeps rounding above 1
    // out of acos.
    return 2.0f * std::acos(std::min(d, 1.0f)) * kRad2Deg;
}

float WrapDegrees(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0.0f) d += 360.0f;
    // A tiny negative input plus 360 can round to 360 itself, which is outside the range.
    // Otherwise -30 gives 330 and 725 gives 5.
    if (d >= 360.0f - 1e-4f) d = 0.0f;
    return d;
}

}  // namespace ms

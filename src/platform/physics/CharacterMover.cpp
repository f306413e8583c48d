/*
 * Moves an upright capsule through a PhysicsWorld by sweeping it. Move tries Run with a step lift
 * and falls back to Run without one; Run rises, slides sideways and comes down, and its
 * displacements go through Sweep, which stops a skin short of surfaces. position_ is the source of
 * truth, and SyncBody copies it, offset by center_, to a kinematic body that carries the capsule
 * collider for the rest of the world.
 */
#include "platform/physics/CharacterMover.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Diagnostic.h"

namespace ms {

namespace {

// Bounds the bends in one slide or fall, so a tight corner cannot keep the loop going.
constexpr int kSlideIterations = 4;
constexpr float kMinMove = 1e-5f;
constexpr float kMinSkin = 0.001f;

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool ValidShape(float radius, float height, const Vec3& center) {
    return std::isfinite(radius) && std::isfinite(height) && Finite(center) && radius > 0.0f && height >= 0.0f;
}

}  // namespace

CharacterMover::CharacterMover(PhysicsWorld& world, const CharacterMoverDesc& desc) : world_(world) {
    if (ValidShape(desc.radius, desc.height, desc.center)) {
        radius_ = desc.radius;
        height_ = desc.height;
        center_ = desc.center;
    } else {
        Diagnose("CharacterMover", "radius must be positive and height non-negative (got radius " +
                                       std::to_string(desc.radius) + ", height " + std::to_string(desc.height) +
                                       "); using the defaults");
    }
    // These setters reject bad values and leave the member as it was, so a bad desc keeps the
    // initial value.
    SetStepOffset(desc.stepOffset);
    SetSlopeLimit(desc.slopeLimit);
    SetSkinWidth(desc.skinWidth);
    collisionMask_ = desc.collisionMask;
    position_ = Finite(desc.position) ? desc.position : Vec3{};

    BodyDesc body;
    body.owner = desc.owner;
    body.kinematic = true;
    body.useGravity = false;
    // The capsule is centred on its body, so center_ goes into the body's position here and in
    // SyncBody.
    body.position = position_ + center_;
    body.freezeRotation = {true, true, true};
    body_ = world_.AddBody(body);
    ColliderDesc collider;
    collider.shape = CapsuleShape{Vec3{}, radius_, height_};
    collider.owner = desc.owner;
    collider.body = body_;
    collider.layers = desc.layers;
    collider.layer = desc.layer;
    collider_ = world_.AddCollider(collider);
}

CharacterMover::~CharacterMover() {
    if (collider_.IsValid()) world_.RemoveCollider(collider_);
    if (body_.IsValid()) world_.RemoveBody(body_);
}

QueryFilter CharacterMover::Filter() const {
    QueryFilter f;
    f.layerMask = collisionMask_;
    f.hitTriggers = false;
    f.hitDynamicBodies = false;
    // Sweeps start where the mover's own collider stands and could hit it.
    f.ignore = collider_;
    f.ignoreBody = ignoredBody_;
    return f;
}

float CharacterMover::Sweep(const Vec3& from, const Vec3& dir, float distance, std::optional<RaycastHit>& hit) const {
    // Sweeping a skin further than asked finds surfaces we already rest against.
    hit = world_.CapsuleCast(from + center_, radius_, height_, dir, distance + skinWidth_, Filter());
    if (!hit) return distance;
    // With a skin of 0.01 and a distance of 1, a surface at 0.5 allows 0.49, and one at 0.005
    // allows 0 rather than a move backwards.
    return std::clamp(hit->distance - skinWidth_, 0.0f, distance);
}

bool CharacterMover::Walkable(const RaycastHit& hit) const {
    if (hit.normal.y >= minGroundUp_ - 1e-4f) return true;
    if (hit.normal.y <= 0.01f) return false;
    // A rounded bottom touching an edge reports a tilted normal; the surface just past the edge,
    // probed from above, tells whether it is ground or a steep slope.
    const Vec3 away = Vec3{hit.normal.x, 0.0f, hit.normal.z}.Normalized();
    // Starts 5 mm past the contact, against the normal, and 5 cm above it, so the 10 cm ray
    // reaches 5 cm below. No hit means not walkable.
    const Vec3 origin = hit.point - away * 0.005f + Vec3::Up() * 0.05f;
    const std::optional<RaycastHit> probe = world_.Raycast(origin, -Vec3::Up(), 0.1f, Filter());
    return probe && probe->normal.y >= minGroundUp_ - 1e-4f;
}

Vec3 CharacterMover::Slide(Vec3 position, const Vec3& move, float maxClimbY, CollisionFlags& flags) const {
    Vec3 remaining = move;
    Vec3 previousNormal;
    for (int i = 0; i < kSlideIterations && remaining.Length() > kMinMove; ++i) {
        const float length = remaining.Length();
        const Vec3 dir = remaining / length;
        std::optional<RaycastHit> hit;
        const float moved = Sweep(position, dir, length, hit);
        position += dir * moved;
        if (!hit) break;
        flags |= CollisionFlags::Sides;
        Vec3 n = hit->normal;
        if (n.y < minGroundUp_ || hit->point.y > maxClimbY) {
            // Walls, steep slopes and edges above the step height block only horizontally: sliding
            // must not lift the capsule onto them.
            n = Vec3{n.x, 0.0f, n.z}.Normalized();
            if (n.SqrLength() == 0.0f) break;
        }
        const Vec3 left = dir * (length - moved);
        // Removes the part going into the surface: (1, 0, 0) against a 30 degree slope with normal
        // (-0.5, 0.87, 0) leaves (0.75, 0.43, 0), which climbs it.
        remaining = left - n * Dot(left, n);
        if (i > 0 && Dot(remaining, previousNormal) < 0.0f) {
            // Into a corner: only the crease between the two surfaces is free.
            const Vec3 crease = Cross(previousNormal, n).Normalized();
            // Two upright walls have a vertical crease, so a level move ends here with nothing
            // left.
            remaining = crease * Dot(left, crease);
        }
        previousNormal = n;
    }
    return position;
}

// Works on copies and returns an Attempt, so Move can discard a step that failed. A step of 0
// makes a plain move.
CharacterMover::Attempt CharacterMover::Run(const Vec3& start, const Vec3& horizontal, float vertical,
                                            float step) const {
    Attempt a;
    Vec3 pos = start;
    std::optional<RaycastHit> hit;

    // A grounded capsule hovers a skin above the ground, so that much of the step is already done.
    const float ground = start.y - skinWidth_;
    // With radius 0.5, a 45 degree limit and a skin of 0.01, the bottom touches a slope up to
    // 0.156 above ground, so maxClimbY uses that when the step offset is smaller.
    const float stepTop = ground + stepOffset_;
    // Slopes within the limit touch the rounded bottom a little above the ground; let those lift.
    const float maxClimbY = ground + std::max(stepOffset_, radius_ * (1.0f - minGroundUp_) + skinWidth_);
    step = std::max(0.0f, step - skinWidth_);

    // Up: the requested rise, or the step height to clear ledges with.
    const float up = step + std::max(vertical, 0.0f);
    float raised = 0.0f;
    if (up > 0.0f) {
        raised = Sweep(pos, Vec3::Up(), up, hit);
        pos.y += raised;
        // Hitting a ceiling during the step lift alone is not reported, as the caller asked for no
        // rise.
        if (hit && vertical > 0.0f) a.flags |= CollisionFlags::Above;
    }

    if (horizontal.SqrLength() > kMinMove * kMinMove) pos = Slide(pos, horizontal, maxClimbY, a.flags);

    // Down: undo the step rise and apply the requested fall, sliding off steep surfaces.
    Vec3 remaining{0.0f, -((step > 0.0f ? raised : 0.0f) + std::max(-vertical, 0.0f)), 0.0f};
    // A lift of 0.29 and a vertical of -0.1 give 0.39 to descend. A rising move has nothing to
    // descend, so it cannot report Below.
    for (int i = 0; i < kSlideIterations && remaining.Length() > kMinMove; ++i) {
        const float length = remaining.Length();
        const Vec3 dir = remaining / length;
        const float moved = Sweep(pos, dir, length, hit);
        pos += dir * moved;
        if (!hit) break;
        a.flags |= hit->normal.y > 0.01f ? CollisionFlags::Below : CollisionFlags::Sides;
        const bool ground = Walkable(*hit);
        if (step > 0.0f && (!ground || hit->point.y > stepTop)) {
            // A step may only land on walkable ground no higher than the step offset; landing on
            // anything else is how a capsule would creep up slopes and ledges.
            a.valid = false;
            break;
        }
        // Walkable ground ends the fall, so the capsule does not creep down gentle slopes; on
        // steeper ones the rest of the fall slides along the surface.
        if (ground) break;
        const Vec3 left = dir * (length - moved);
        remaining = left - hit->normal * Dot(left, hit->normal);
    }
    a.position = pos;
    return a;
}

CollisionFlags CharacterMover::Move(const Vec3& delta) {
    if (!enabled_ || !body_.IsValid()) return CollisionFlags::None;
    MS_FAIL_COND_V(!Finite(delta), CollisionFlags::None, "CharacterMover",
                   "Move: displacement must be finite (got " + std::to_string(delta.x) + ", " +
                       std::to_string(delta.y) + ", " + std::to_string(delta.z) + ")");
    const Vec3 horizontal{delta.x, 0.0f, delta.z};
    Attempt result;
    bool done = false;
    // Stepping is skipped for rising moves, where the lift would add to the jump.
    if (stepOffset_ > 0.0f && horizontal.SqrLength() > kMinMove * kMinMove && delta.y <= 0.0f) {
        result = Run(position_, horizontal, delta.y, stepOffset_);
        done = result.valid;
    }
    if (!done) result = Run(position_, horizontal, delta.y, 0.0f);
    position_ = result.position;
    flags_ = result.flags;
    grounded_ = HasFlag(flags_, CollisionFlags::Below);
    SyncBody(false);
    return flags_;
}

// Move passes false and goes through MoveKinematicBody; SetPosition and SetShape pass true and set
// the pose outright.
void CharacterMover::SyncBody(bool teleport) {
    if (!body_.IsValid()) return;
    const Pose pose{position_ + center_, Quat::Identity()};
    if (teleport) {
        world_.SetBodyPose(body_, pose);
    } else {
        world_.MoveKinematicBody(body_, pose);
    }
}

void CharacterMover::SetPosition(const Vec3& position) {
    MS_FAIL_COND(!Finite(position), "CharacterMover", "SetPosition: position must be finite");
    position_ = position;
    // Nothing is swept here, so ground contact is unknown until the next Move.
    grounded_ = false;
    SyncBody(true);
}

void CharacterMover::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!enabled) {
        grounded_ = false;
        flags_ = CollisionFlags::None;
    }
    if (collider_.IsValid()) world_.SetColliderEnabled(collider_, enabled);
}

bool CharacterMover::SetShape(float radius, float height, const Vec3& center) {
    MS_FAIL_COND_V(!ValidShape(radius, height, center), false, "CharacterMover",
                   "SetShape: radius must be positive and height non-negative");
    radius_ = radius;
    height_ = height;
    center_ = center;
    if (collider_.IsValid()) world_.SetColliderShape(collider_, CapsuleShape{Vec3{}, radius_, height_});
    // center_ may have changed, which moves the body though position_ stays.
    SyncBody(true);
    return true;
}

void CharacterMover::SetStepOffset(float stepOffset) {
    MS_FAIL_COND(!std::isfinite(stepOffset) || stepOffset < 0.0f, "CharacterMover",
                 "step offset must be non-negative (got " + std::to_string(stepOffset) + ")");
    stepOffset_ = stepOffset;
}

void CharacterMover::SetSlopeLimit(float degrees) {
    MS_FAIL_COND(!std::isfinite(degrees), "CharacterMover", "slope limit must be finite");
    // Stored as the least upward part of a ground normal, so steepness is one comparison: 45
    // degrees gives 0.707, 0 gives 1, 90 about 0.
    minGroundUp_ = std::cos(std::clamp(degrees, 0.0f, 90.0f) * kDeg2Rad);
}

void CharacterMover::SetSkinWidth(float skinWidth) {
    MS_FAIL_COND(!std::isfinite(skinWidth) || skinWidth < 0.0f, "CharacterMover",
                 "skin width must be non-negative (got " + std::to_string(skinWidth) + ")");
    // Sweep relies on a gap to surfaces, so 0 becomes 0.001.
    skinWidth_ = std::max(skinWidth, kMinSkin);
}

}  // namespace ms

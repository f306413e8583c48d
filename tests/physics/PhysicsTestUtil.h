/*
 * Builds small physics scenes for tests straight on a PhysicsWorld. The helpers fill in a
 * descriptor, add it to the world and hand back ids, which tests keep to recognise hits and
 * contacts later. Contact lookup covers the last step alone, so a test that wants an earlier event
 * has to look before stepping again.
 */
#pragma once

#include <vector>

#include "platform/physics/PhysicsWorld.h"

namespace ms::test {

// Owner pointers in tests are just distinct addresses.
inline void* Tag(int n) {
    // A static local of an inline function is one object across the program, so Tag(3) is the same
    // address in every test file. n must stay within 0 to 63.
    static char tags[64];
    return &tags[n];
}

inline ColliderId AddStaticBox(PhysicsWorld& w, const Vec3& position, const Vec3& size, void* owner = nullptr,
                               bool trigger = false, const Quat& rotation = Quat::Identity()) {
    ColliderDesc d;
    d.shape = BoxShape{Vec3{}, size};
    d.pose = {position, rotation};
    d.owner = owner;
    d.trigger = trigger;
    return w.AddCollider(d);
}

// A 40 x 40 floor whose top face is at y = 0.
inline ColliderId AddFloor(PhysicsWorld& w, void* owner = nullptr) {
    return AddStaticBox(w, {0, -0.5f, 0}, {40, 1, 40}, owner);
}

struct Ball {
    BodyId body;
    ColliderId collider;
};

inline Ball AddBall(PhysicsWorld& w, const Vec3& position, float radius, void* owner = nullptr, bool kinematic = false,
                    bool trigger = false) {
    BodyDesc b;
    b.position = position;
    b.kinematic = kinematic;
    b.owner = owner;
    Ball ball;
    ball.body = w.AddBody(b);
    ColliderDesc c;
    c.shape = SphereShape{Vec3{}, radius};
    // The body has to be added first, because the collider is attached through its id.
    c.body = ball.body;
    c.owner = owner;
    c.trigger = trigger;
    ball.collider = w.AddCollider(c);
    return ball;
}

inline void Steps(PhysicsWorld& w, int n) {
    for (int i = 0; i < n; ++i) w.Step(0.02f);
}

// Events in the last step that name both colliders.
inline std::vector<ContactEvent> EventsFor(const PhysicsWorld& w, ColliderId x, ColliderId y) {
    std::vector<ContactEvent> out;
    for (const ContactEvent& e : w.Contacts()) {
        if ((e.a.collider == x && e.b.collider == y) || (e.a.collider == y && e.b.collider == x)) out.push_back(e);
    }
    return out;
}

}  // namespace ms::test

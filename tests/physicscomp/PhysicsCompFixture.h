#pragma once

// A running engine with the physics system, and a component that writes down the contact hooks it
// receives.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physicscomp/BoxCollider.h"
#include "platform/physicscomp/CapsuleCollider.h"
#include "platform/physicscomp/CharacterController.h"
#include "platform/physicscomp/MeshCollider.h"
#include "platform/physicscomp/Physics.h"
#include "platform/physicscomp/PhysicsSystem.h"
#include "platform/physicscomp/Rigidbody.h"
#include "platform/physicscomp/SphereCollider.h"

namespace ms::test {

struct Seen {
    std::string hook;
    std::string other;      // the other collider's object, "<gone>" when removed
    std::string hitObject;  // the object owning the other side's body
    Component* collider = nullptr;
    Vec3 normal;
};

inline std::string NameOf(const Ref<GameObject>& o) { return o ? o->name() : "<gone>"; }

class ContactLog : public Component {
    MS_COMPONENT(ContactLog, Component)
public:
    static void Bind(TypeBuilder<ContactLog>&) {}

    void OnCollisionEnter(const Contact& c) override { Note("CollisionEnter", c); }
    void OnCollisionStay(const Contact& c) override { Note("CollisionStay", c); }
    void OnCollisionExit(const Contact& c) override { Note("CollisionExit", c); }
    void OnTriggerEnter(const Contact& c) override { Note("TriggerEnter", c); }
    void OnTriggerStay(const Contact& c) override { Note("TriggerStay", c); }
    void OnTriggerExit(const Contact& c) override { Note("TriggerExit", c); }

    int Count(const std::string& hook) const {
        int n = 0;
        for (const Seen& s : seen) n += s.hook == hook;
        return n;
    }
    // "Hook Other" for every hook but the Stays, in order.
    std::vector<std::string> Changes() const {
        std::vector<std::string> out;
        for (const Seen& s : seen) {
            if (s.hook.find("Stay") == std::string::npos) out.push_back(s.hook + " " + s.other);
        }
        return out;
    }
    const Seen* First(const std::string& hook) const {
        for (const Seen& s : seen) {
            if (s.hook == hook) return &s;
        }
        return nullptr;
    }

    std::vector<Seen> seen;

private:
    void Note(const char* hook, const Contact& c) {
        seen.push_back({hook, NameOf(c.gameObject), NameOf(c.hitObject), c.collider.Get(), c.normal});
    }
};

class PhysicsFixture : public ::testing::Test {
protected:
    PhysicsFixture() {
        RegisterPhysicsTypes();
        RegisterComponent<ContactLog>();
        engine.AddSystem(&physics);
        scene = &engine.NewScene("test");
    }

    GameObject* Make(const std::string& name, const Vec3& position, GameObject* parent = nullptr) {
        GameObject* o = scene->CreateObject(name, parent ? &parent->transform() : nullptr);
        o->transform().SetPosition(position);
        return o;
    }
    template <class T> T* Add(GameObject* o) { return o->AddComponent<T>(); }

    // A 40 x 40 floor whose top is at y = 0.
    GameObject* Floor() {
        GameObject* f = Make("Floor", {0, -0.5f, 0});
        Add<BoxCollider>(f)->size = {40, 1, 40};
        return f;
    }
    // A dynamic ball of radius 0.5 with a contact log.
    GameObject* Ball(const std::string& name, const Vec3& position) {
        GameObject* b = Make(name, position);
        Add<Rigidbody>(b);
        Add<SphereCollider>(b);
        Add<ContactLog>(b);
        return b;
    }
    static ContactLog& LogOf(GameObject* o) { return *o->GetComponent<ContactLog>(); }

    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(GameClock::kFixedStep);
    }

    Engine engine;
    PhysicsSystem physics;  // made after the engine, so it goes first: the system must cope
    Scene* scene = nullptr;
};

}  // namespace ms::test

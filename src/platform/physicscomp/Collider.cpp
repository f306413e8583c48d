#include "platform/physicscomp/Collider.h"

#include <cmath>
#include <string>

#include "platform/core/Bind.h"
#include "platform/core/Diagnostic.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physicscomp/PhysicsScene.h"
#include "platform/physicscomp/PhysicsSystem.h"
#include "platform/physicscomp/Rigidbody.h"

namespace ms {
namespace {

Vec3 Abs(const Vec3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

bool Same(const Pose& a, const Pose& b) { return a.position == b.position && a.rotation == b.rotation; }

// Layer names are a few letters and level geometry compares its own every step: inline, without
// a library call.
bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

}  // namespace

void Collider::Bind(TypeBuilder<Collider>& t) {
    t.Field("center", &Collider::center).Field("isTrigger", &Collider::isTrigger).Field("layer", &Collider::layer);
}

void Collider::OnEnable() {
    PhysicsSystem* system = PhysicsSystem::Current();
    PhysicsScene* scene = system ? system->SceneFor(gameObject().scene()) : nullptr;
    if (!scene) return;
    scene->Join(*this);
    JoinWorld(*scene);
}

void Collider::OnDisable() {
    PhysicsScene* scene = scene_;
    if (!scene) return;
    LeaveWorld(*scene);
    scene->Leave(*this);
}

void Collider::OnDestroy() { OnDisable(); }

std::uint32_t Collider::LayerBits() {
    const int layer = gameObject().layer();
    if (layer >= 0 && layer < 32) return 1u << layer;
    if (badLayer_ != layer) {
        badLayer_ = layer;
        Diagnose(DebugName(), "layer " + std::to_string(layer) + " is outside 0..31; using layer 0");
    }
    return 1u;
}

CollisionLayer Collider::Layer() {
    if (const std::optional<CollisionLayer> named = CollisionLayerNamed(layer)) return *named;
    if (badLayerName_ != layer) {
        badLayerName_ = layer;
        const Scene* scene = gameObject().scene();
        Diagnose("scenes/" + (scene ? scene->name() : std::string("?")) + ".json",
                 "object " + gameObject().Path() + ", component " + Type().Name() + ", field layer: unknown layer \"" +
                     layer + "\" (expected one of " + CollisionLayerNames() + "); using Default");
    }
    return CollisionLayer::Default;
}

Rigidbody* Collider::FindBody() const {
    for (const Transform* t = &transform(); t; t = t->parent()) {
        Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>();
        if (rb && rb->HasBody()) return rb;
    }
    return nullptr;
}

Pose Collider::FramePose(const Rigidbody* body) const {
    const Transform& own = transform();
    if (!body) return {own.TransformPoint(center), own.rotation() * ShapeRotation()};
    // Composed from local values up to the body's object, so the result does not wobble with the
    // body's world pose (a changed pose would rebuild the body's shape).
    Vec3 point = center;
    Quat rotation = ShapeRotation();
    const Transform& top = body->transform();
    for (const Transform* t = &own; t && t != &top; t = t->parent()) {
        point = t->localPosition() + t->localRotation() * Scale(t->localScale(), point);
        rotation = t->localRotation() * rotation;
    }
    return {Scale(top.lossyScale(), point), rotation};
}

void Collider::TakeChain() {
    chain_.stamp = applied_.riding ? 0 : transform().ChainStamp();
    chain_.center = center;
    chain_.trigger = applied_.trigger;
    chain_.layer = layer;
    chain_.key = applied_.key;
}

bool Collider::ChainHolds() const {
    // The layer is not compared: a new layer changes the object's transform stamp.
    return chain_.stamp != 0 && chain_.stamp == transform().ChainStamp() && center == chain_.center &&
           isTrigger == chain_.trigger && id_.IsValid() && Key() == chain_.key && SameName(layer, chain_.layer);
}

bool Collider::RideHolds() {
    // On its own object's body the collider's frame is its centre scaled by the object's scale:
    // the body moving the object every step leaves it as it is.
    if (!applied_.ownBody || !id_.IsValid() || center != chain_.center || isTrigger != chain_.trigger || !SameName(layer, chain_.layer) ||
        !(Key() == chain_.key) || LayerBits() != applied_.layers || Abs(transform().lossyScale()) != applied_.scale) {
        return false;
    }
    const Rigidbody* body = body_.Get();
    return body && body->HasBody();
}

void Collider::JoinWorld(PhysicsScene& scene) {
    Rigidbody* body = CanRide() ? FindBody() : nullptr;
    if (!CanRide() && !warnedRide_ && FindBody()) {
        warnedRide_ = true;
        Diagnose(DebugName(), "this shape is static level geometry; it does not ride the Rigidbody above it");
    }
    const Vec3 scale = Abs(transform().lossyScale());
    applied_.key = Key();
    applied_.scale = scale;
    applied_.pose = FramePose(body);
    applied_.trigger = isTrigger;
    applied_.layers = LayerBits();
    applied_.layer = Layer();
    applied_.riding = body != nullptr;
    applied_.ownBody = body && &body->gameObject() == &gameObject();
    body_ = body;
    id_ = {};
    TakeChain();

    std::optional<ShapeDesc> shape = MakeShape(scale);
    if (!shape) return;  // tried again when the fields change
    ColliderDesc d;
    d.shape = std::move(*shape);
    d.body = body ? body->WorldBody() : BodyId{};
    d.pose = applied_.pose;
    d.trigger = isTrigger;
    d.layers = applied_.layers;
    d.layer = applied_.layer;
    id_ = scene.World().AddCollider(d);
    MS_FAIL_COND(!id_.IsValid(), DebugName(),
                 "its shape is not valid (see above); it does not collide until its fields change");
    scene.Link(id_, *this, body ? body->gameObject() : gameObject(), isTrigger);
}

void Collider::LeaveWorld(PhysicsScene& scene) {
    if (id_.IsValid()) {
        scene.World().RemoveCollider(id_);
        scene.Unlink(id_);
    }
    id_ = {};
    body_ = nullptr;
}

void Collider::Forget() {
    id_ = {};
    body_ = nullptr;
}

void Collider::Reattach() {
    if (!scene_) return;
    Rigidbody* now = CanRide() ? FindBody() : nullptr;
    if (now == body_.Get() && applied_.riding == (now != nullptr)) return;
    LeaveWorld(*scene_);
    JoinWorld(*scene_);
}

void Collider::Sync(PhysicsScene& scene) {
    // The scene's loop has already found ChainHolds false; a collider on its own object's body
    // takes this way out every step.
    if (RideHolds()) return;
    const Vec3 scale = Abs(transform().lossyScale());
    const ShapeKey key = Key();
    if (!id_.IsValid()) {
        // No shape yet (bad fields): try again once something changed.
        if (key != applied_.key || scale != applied_.scale) JoinWorld(scene);
        return;
    }
    PhysicsWorld& world = scene.World();
    Rigidbody* body = body_.Get();
    if (applied_.riding && (!body || !body->HasBody())) {
        Reattach();
        return;
    }
    if (key != applied_.key || scale != applied_.scale) {
        applied_.key = key;
        applied_.scale = scale;
        // Ongoing contacts carry on across a valid change. A shape that became invalid (or can no
        // longer ride the body) leaves the world the way a bad shape at the start stays out of it.
        const std::optional<ShapeDesc> shape = MakeShape(scale);
        const bool wouldRide = CanRide() && FindBody() != nullptr;
        if (!shape || wouldRide != applied_.riding || !world.SetColliderShape(id_, *shape)) {
            LeaveWorld(scene);
            JoinWorld(scene);
            return;
        }
    }
    if (isTrigger != applied_.trigger) {
        applied_.trigger = isTrigger;
        world.SetColliderTrigger(id_, isTrigger);
        scene.Link(id_, *this, body ? body->gameObject() : gameObject(), isTrigger);
    }
    const std::uint32_t layers = LayerBits();
    if (layers != applied_.layers) {
        applied_.layers = layers;
        world.SetColliderLayers(id_, layers);
    }
    const CollisionLayer collisionLayer = Layer();
    if (collisionLayer != applied_.layer) {
        applied_.layer = collisionLayer;
        world.SetColliderLayer(id_, collisionLayer);
    }
    const Pose pose = FramePose(body);
    if (!Same(pose, applied_.pose)) {
        applied_.pose = pose;
        world.SetColliderPose(id_, pose);
    }
    TakeChain();
}

}  // namespace ms

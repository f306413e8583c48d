/*
 * Builds one frame's BotView from the scene: the flat heading comes from the main camera, and the
 * enemy markers of the shown minimap become offsets, distances and bearings, nearest first. The
 * map and camera found are held in mutable refs and tested again on each look, so the scene is
 * scanned only when the held one no longer qualifies. The static helpers find buttons and texts by
 * path and keep nothing.
 */
#include "bot/Perception.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/standins/MiniMap.h"
#include "platform/standins/MiniMapIcon.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace ms {

// The first shown minimap: a hidden one tells the player nothing.
const MiniMap* Perception::ShownMap(const Scene& scene) const {
    // A kept map stays the choice even if another shown one now comes earlier in the scene's
    // order.
    if (const MiniMap* kept = map_.Get(); kept && !kept->gameObject().IsPendingRemoval() && kept->IsActiveAndEnabled()) {
        return kept;
    }
    map_ = nullptr;
    for (const auto& o : scene.Objects()) {
        if (!o->activeInHierarchy() || o->IsPendingRemoval()) continue;
        if (const MiniMap* map = o->GetComponent<MiniMap>(); map && map->IsActiveAndEnabled()) {
            map_ = map;
            return map;
        }
    }
    return nullptr;
}

const Transform* Perception::MainCamera(const Scene& scene) const {
    // The tag is tested again as well, so a camera that loses it while still active is dropped.
    if (const Transform* kept = camera_.Get(); kept && kept->gameObject().activeInHierarchy() &&
                                               !kept->gameObject().IsPendingRemoval() &&
                                               kept->gameObject().CompareTag("MainCamera")) {
        return kept;
    }
    camera_ = nullptr;
    for (const auto& o : scene.Objects()) {
        if (o->activeInHierarchy() && !o->IsPendingRemoval() && o->CompareTag("MainCamera")) {
            camera_ = &o->transform();
            return &o->transform();
        }
    }
    return nullptr;
}

BotView Perception::Look(const Scene& scene) const {
    BotView view;
    if (Engine::HasCurrent()) view.time = Engine::Current().Clock().time();
    if (const Transform* cam = MainCamera(scene)) {
        // The same flat heading the walking controller turns the stick by.
        Vec3 f = cam->forward();
        f.y = 0;
        // A camera looking straight down or up has no flat forward; its up vector then gives the
        // heading.
        if (f.SqrLength() < 1e-8f) f = Vec3{cam->up().x, 0, cam->up().z};
        if (f.SqrLength() > 1e-8f) view.cameraForward = f.Normalized();
    }
    const MiniMap* map = ShownMap(scene);
    if (!map) return view;
    view.mapShown = true;
    view.centre = map->Centre();
    view.facingYaw = map->TargetYaw();
    view.mapRange = map->range;
    for (const MiniMapBlip& blip : map->Icons()) {
        if (!blip.inRange || !blip.sprite || blip.sprite->Name() != enemySprite_) continue;
        SeenEnemy e;
        e.offset = {blip.offset.x, 0, blip.offset.z};
        e.distance = e.offset.Length();
        // With x first, the angle is 0 along +z and 90 along +x.
        const float yaw = std::atan2(e.offset.x, e.offset.z) * kRad2Deg;
        // Adding 180 before the wrap and taking it off after centres the bearing on the facing:
        // yaw 10 with facing 350 gives -340, then -160, wrapped to 200, and so 20 degrees to the
        // right.
        e.bearing = WrapDegrees(yaw - view.facingYaw + 180.0f) - 180.0f;
        view.enemies.push_back(e);
    }
    // Ties keep the map's order, so equal distances resolve the same way on every run.
    std::stable_sort(view.enemies.begin(), view.enemies.end(),
                     [](const SeenEnemy& a, const SeenEnemy& b) { return a.distance < b.distance; });
    return view;
}

Button* Perception::PressableButton(const Scene& scene, const std::string& path) {
    GameObject* object = scene.FindByPath(path);
    if (!object || object->IsPendingRemoval()) return nullptr;
    Button* button = object->GetComponent<Button>();
    return button && button->CanRespond() ? button : nullptr;
}

std::string Perception::ScreenText(const Scene& scene, const std::string& path) {
    const GameObject* object = scene.FindByPath(path);
    if (!object) return {};
    // A button without a parent serves as its own screen.
    const Transform* parent = object->transform().parent();
    const GameObject& screen = parent ? parent->gameObject() : *object;
    std::vector<Component*> texts;
    screen.GetComponentsInChildren(Text::StaticType(), false, texts);
    std::string joined;
    for (const Component* c : texts) {
        joined += static_cast<const Text*>(c)->text;
        // The line break keeps the end of one text from running into the start of the next.
        joined += '\n';
    }
    return joined;
}

}  // namespace ms

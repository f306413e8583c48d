/*
 * Makes the mesh renderers of a hit body glow for a moment and can tint the screen as well. Flash
 * gathers the renderers if it has none, starts the countdown `left` and writes the full glow;
 * Update then lowers both together, and OnDisable puts them to zero. The glow shows because
 * FrameCollector adds each renderer's `glow` to its emissive colour.
 */
#include "platform/view/HitFlash.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/view/MeshRenderer.h"
#include "platform/view/ScreenFlash.h"

namespace ms {

void HitFlash::Bind(TypeBuilder<HitFlash>& t) {
    t.Field("color", &HitFlash::color)
     .Field("strength", &HitFlash::strength).Range(0, 10)
     .Field("duration", &HitFlash::duration).Range(0.01, 5)
     .Field("screenTint", &HitFlash::screenTint)
     .Field("screenFade", &HitFlash::screenFade).Range(0.01, 5)
     .Field("fullAt", &HitFlash::fullAt).Range(0.01, 100000)
     .State("left", &HitFlash::left)
     .Method("Flash", &HitFlash::Flash);
}

void HitFlash::Flash(float damage) {
    if (!IsActiveAndEnabled()) return;
    if (renderers_.empty()) {
        // Parts made after the first hit (a dropped gun, say) go without the glow.
        std::vector<Component*> found;
        gameObject().GetComponentsInChildren(MeshRenderer::StaticType(), false, found);
        for (Component* c : found) renderers_.emplace_back(static_cast<MeshRenderer*>(c));
    }
    left = duration;
    Glow(1.0f);
    // With `fullAt` 25, damage 5 gives 0.2 and is raised to 0.3, while 50 gives 2 and is cut to 1.
    // NaN or infinite damage skips only the tint.
    if (screenTint.a > 0 && std::isfinite(damage) && damage > 0)
        ScreenFlash::Start(screenTint, std::clamp(damage / fullAt, 0.3f, 1.0f), screenFade);
}

void HitFlash::OnBody(GameObject& body, float damage, bool player) {
    HitFlash* f = body.GetComponent<HitFlash>();
    if (!f) {
        RegisterComponent<HitFlash>();  // once; a program without the window's types still flashes
        f = body.AddComponent<HitFlash>();
        if (!f) return;
        if (player) f->screenTint = {0.85f, 0.0f, 0.0f, 0.55f};
    }
    f->Flash(damage);
}

void HitFlash::Update() {
    if (left <= 0) return;
    left = std::max(left - Time::deltaTime(), 0.0f);
    // On the update that reaches 0 this writes a black glow, which ends the flash; later updates
    // return early.
    Glow(left / duration);
}

void HitFlash::OnDisable() {
    left = 0;
    Glow(0);
}

void HitFlash::Glow(float k) {
    const Vec3 glow{color.r * strength * k, color.g * strength * k, color.b * strength * k};
    for (const Ref<MeshRenderer>& r : renderers_)
        if (MeshRenderer* m = r.Get()) m->glow = glow;
}

}  // namespace ms

#include "platform/view/TouchRouter.h"

#include <algorithm>

#include "platform/ui/Button.h"
#include "platform/view/InputButton.h"
#include "platform/view/Joystick.h"

namespace ms {
namespace {

const HudWidget* FindWidget(const HudLayout& hud, const Object* component) {
    for (const HudWidget& w : hud.widgets)
        if (w.component == component) return &w;
    return nullptr;
}

template <class T> T* As(Object* o) {
    auto* c = dynamic_cast<Component*>(o);
    return c && c->Type().IsA(T::StaticType()) ? static_cast<T*>(c) : nullptr;
}

}  // namespace

void TouchRouter::Lift(Object* owner, const gfx::Finger* finger, const HudLayout& hud) {
    if (auto* button = As<Button>(owner)) {
        const bool wasPressed = button->IsPressed();
        button->Release();
        const HudWidget* w = FindWidget(hud, button);
        if (wasPressed && finger && w && w->rect.Contains(finger->position.x, finger->position.y)) button->Click();
    } else if (auto* stick = As<Joystick>(owner)) {
        stick->Release();
    }
}

void TouchRouter::Update(const std::vector<gfx::Finger>& fingers, const HudLayout& hud) {
    // Fingers that vanished without lifting (focus loss) let go without a click.
    for (auto it = owners_.begin(); it != owners_.end();) {
        const bool present = std::any_of(fingers.begin(), fingers.end(), [&](const gfx::Finger& f) { return f.id == it->first; });
        if (!present) {
            Lift(Object::Find(it->second), nullptr, hud);
            it = owners_.erase(it);
        } else {
            ++it;
        }
    }

    for (const gfx::Finger& f : fingers) {
        if (!f.down || owners_.count(f.id)) continue;
        const HudWidget* w = hud.WidgetAt(f.position.x, f.position.y);
        if (!w) continue;
        if (auto* button = As<Button>(w->component)) {
            if (!button->CanRespond()) continue;
            button->Press();
        }
        owners_[f.id] = w->component->Id();
    }

    std::vector<Joystick*> steered;
    heldInputs_.clear();
    for (const gfx::Finger& f : fingers) {
        auto it = owners_.find(f.id);
        if (it == owners_.end()) continue;
        Object* owner = Object::Find(it->second);
        const HudWidget* w = owner ? FindWidget(hud, owner) : nullptr;
        if (auto* stick = As<Joystick>(owner)) {
            if (w && !f.up) {
                stick->Track(&f, w->rect, w->scale);
                steered.push_back(stick);
            }
        } else if (auto* input = As<InputButton>(owner)) {
            if (!f.up && w && input->IsActiveAndEnabled()) heldInputs_.push_back(input->buttonName);
        }
        if (f.up) {
            Lift(owner, &f, hud);
            owners_.erase(it);
        }
    }

    // Every input button shows whether a finger holds it now; unheld sticks re-centre.
    for (const HudWidget& w : hud.widgets) {
        if (auto* input = As<InputButton>(w.component))
            input->held = std::find(heldInputs_.begin(), heldInputs_.end(), input->buttonName) != heldInputs_.end() &&
                          std::any_of(owners_.begin(), owners_.end(), [&](const auto& o) { return o.second == input->Id(); });
        else if (auto* stick = As<Joystick>(w.component); stick && std::find(steered.begin(), steered.end(), stick) == steered.end())
            stick->Track(nullptr, w.rect, w.scale);
    }
}

void TouchRouter::ReleaseAll() {
    for (const auto& [finger, id] : owners_) {
        Object* o = Object::Find(id);
        if (auto* button = As<Button>(o)) button->Release();
        else if (auto* stick = As<Joystick>(o)) stick->Release();
        else if (auto* input = As<InputButton>(o)) input->held = false;
    }
    owners_.clear();
    heldInputs_.clear();
}

}  // namespace ms

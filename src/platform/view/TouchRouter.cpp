/*
 * Follows each finger from touch-down to lift and works the widgets it landed on. Update first
 * drops the fingers that are gone from the list, then claims new ones, then works the claimed
 * widgets, and last writes the result onto the input buttons and sticks. The owners_ map ties
 * these passes together; it holds object ids, not pointers, and they are looked up again on each
 * use.
 */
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

// Gives null for a null object as well, so the result of a failed id lookup can be passed straight
// in.
template <class T> T* As(Object* o) {
    auto* c = dynamic_cast<Component*>(o);
    return c && c->Type().IsA(T::StaticType()) ? static_cast<T*>(c) : nullptr;
}

}  // namespace

void TouchRouter::Lift(Object* owner, const gfx::Finger* finger, const HudLayout& hud) {
    if (auto* button = As<Button>(owner)) {
        // Read before Release, because the click depends on the button having been pressed until
        // now.
        const bool wasPressed = button->IsPressed();
        button->Release();
        const HudWidget* w = FindWidget(hud, button);
        if (wasPressed && finger && w && w->rect.Contains(finger->position.x, finger->position.y)) button->Click();
    } else if (auto* stick = As<Joystick>(owner)) {
        stick->Release();
    }
}

bool TouchRouter::Holds(ObjectId component) const {
    return std::any_of(owners_.begin(), owners_.end(), [&](const auto& o) {
        return std::find(o.second.begin(), o.second.end(), component) != o.second.end();
    });
}

void TouchRouter::Update(const std::vector<gfx::Finger>& fingers, const HudLayout& hud) {
    // Fingers that vanished without lifting (focus loss) let go without a click.
    for (auto it = owners_.begin(); it != owners_.end();) {
        const bool present = std::any_of(fingers.begin(), fingers.end(), [&](const gfx::Finger& f) { return f.id == it->first; });
        if (!present) {
            for (ObjectId id : it->second) Lift(Object::Find(id), nullptr, hud);
            it = owners_.erase(it);
        } else {
            ++it;
        }
    }

    for (const gfx::Finger& f : fingers) {
        // A finger that already owns widgets keeps them, even when it slides over others.
        if (!f.down || owners_.count(f.id)) continue;
        std::vector<ObjectId> parts;
        for (const HudWidget& w : hud.WidgetsAt(f.position.x, f.position.y)) {
            // A button that does not respond takes no part; the object's other widgets still do.
            if (auto* button = As<Button>(w.component)) {
                if (!button->CanRespond()) continue;
                button->Press();
            }
            parts.push_back(w.component->Id());
        }
        // A finger that landed on nothing gets no entry, so the passes below ignore it.
        if (!parts.empty()) owners_[f.id] = std::move(parts);
    }

    std::vector<Joystick*> steered;
    heldInputs_.clear();
    for (const gfx::Finger& f : fingers) {
        auto it = owners_.find(f.id);
        if (it == owners_.end()) continue;
        for (ObjectId id : it->second) {
            Object* owner = Object::Find(id);
            // The object may still exist while its widget has left the layout; without a rectangle
            // the stick is not steered and the input button does not count as held.
            const HudWidget* w = owner ? FindWidget(hud, owner) : nullptr;
            if (auto* stick = As<Joystick>(owner)) {
                // On the frame it lifts, a stick is released and not listed as steered, so the
                // last pass re-centres it in the same frame unless another finger steers it.
                if (w && !f.up) {
                    stick->Track(&f, w->rect, w->scale);
                    steered.push_back(stick);
                }
            } else if (auto* input = As<InputButton>(owner)) {
                if (!f.up && w && input->IsActiveAndEnabled()) heldInputs_.push_back(input->buttonName);
            }
            if (f.up) Lift(owner, &f, hud);
        }
        if (f.up) owners_.erase(it);
    }

    // Every input button shows whether a finger holds it now; unheld sticks re-centre.
    for (const HudWidget& w : hud.widgets) {
        // Several input buttons may share a name, so a held name is not enough; Holds asks whether
        // a finger owns this very widget.
        if (auto* input = As<InputButton>(w.component))
            input->held = std::find(heldInputs_.begin(), heldInputs_.end(), input->buttonName) != heldInputs_.end() &&
                          Holds(input->Id());
        else if (auto* stick = As<Joystick>(w.component); stick && std::find(steered.begin(), steered.end(), stick) == steered.end())
            stick->Track(nullptr, w.rect, w.scale);
    }
}

void TouchRouter::ReleaseAll() {
    for (const auto& [finger, parts] : owners_)
        for (ObjectId id : parts) {
            // An id whose object is gone matches none of the branches and is dropped with the
            // rest.
            Object* o = Object::Find(id);
            if (auto* button = As<Button>(o)) button->Release();
            else if (auto* stick = As<Joystick>(o)) stick->Release();
            else if (auto* input = As<InputButton>(o)) input->held = false;
        }
    owners_.clear();
    heldInputs_.clear();
}

}  // namespace ms

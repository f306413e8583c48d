/*
 * Lets keys work the buttons of the topmost panel that has PanelKeys. Update finds that panel and
 * lists its responsive buttons in reading order, then moves the focus, then presses and releases
 * buttons for the accept and back keys. The panel, the focus and the held buttons are kept as ids
 * and looked up when needed, while `order_` and `rects_` run in parallel and are rebuilt at each
 * update. MarkFocus afterwards draws a frame around the focused button.
 */
#include "platform/view/KeyFocus.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Button.h"
#include "platform/view/HudLayout.h"
#include "platform/view/PanelKeys.h"

namespace ms {
namespace {

// The nearest panel that holds an object, if it is working.
const PanelKeys* PanelOf(const GameObject& object) {
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        if (const PanelKeys* p = t->gameObject().GetComponent<PanelKeys>()) {
            // A panel that is not working is passed over and the search goes on upward, so an
            // outer panel can take the button.
            if (p->IsActiveAndEnabled()) return p;
        }
    }
    return nullptr;
}

float CenterX(const UiRect& r) { return r.x + r.w * 0.5f; }
float CenterY(const UiRect& r) { return r.y + r.h * 0.5f; }

// Both are in screen pixels and are not multiplied by the canvas scale.
constexpr float kMarkWidth = 4.0f;
constexpr float kMarkGap = 4.0f;
constexpr Color kMarkColor{1.0f, 0.82f, 0.25f, 1.0f};

}  // namespace

// The cast gives null both when nothing is found and when the object is of another type.
const PanelKeys* KeyFocus::Panel() const { return dynamic_cast<const PanelKeys*>(Object::Find(panel_)); }

Button* KeyFocus::Focused() const {
    auto* b = dynamic_cast<Button*>(Object::Find(focused_));
    return b && InPanel(*b) ? b : nullptr;
}

// Compares addresses only, without reading through the stored pointers. The answer is as fresh as
// the last FindPanel.
bool KeyFocus::InPanel(const Button& button) const {
    return std::find(order_.begin(), order_.end(), &button) != order_.end();
}

bool KeyFocus::TakesAccept() const { return Target() != nullptr; }

// The back key counts only while the panel's back button is in the current order, so one that
// cannot respond leaves the key free.
bool KeyFocus::TakesBack() const {
    const PanelKeys* p = Panel();
    const Button* back = p ? p->backButton.Get() : nullptr;
    return back && InPanel(*back);
}

// The button accept would press: the focused one, else the panel's default. Null when neither is
// in the current order.
Button* KeyFocus::Target() const {
    if (Button* f = Focused()) return f;
    const PanelKeys* p = Panel();
    Button* d = p ? p->defaultButton.Get() : nullptr;
    return d && InPanel(*d) ? d : nullptr;
}

void KeyFocus::Reset() {
    panel_ = focused_ = acceptHeld_ = backHeld_ = ObjectId{};
    order_.clear();
    rects_.clear();
}

void KeyFocus::FindPanel(const HudLayout& hud) {
    // The panel of the last button drawn is on top.
    const PanelKeys* top = nullptr;
    for (const HudWidget& w : hud.widgets) {
        if (!w.component->Type().IsA(Button::StaticType())) continue;
        if (const PanelKeys* p = PanelOf(*w.object)) top = p;
    }
    const ObjectId id = top ? top->Id() : ObjectId{};
    // Compared by id so that a panel that stays on top keeps the focus where the keys moved it.
    if (!(id == panel_)) {
        // A panel that opens (or comes back on top) starts on its default button.
        panel_ = id;
        focused_ = top && top->defaultButton.Get() ? top->defaultButton->Id() : ObjectId{};
    }
    order_.clear();
    rects_.clear();
    if (!top) return;
    std::vector<Button*>& buttons = buttonsScratch_;
    std::vector<UiRect>& rects = rectsScratch_;
    buttons.clear();
    rects.clear();
    for (const HudWidget& w : hud.widgets) {
        if (!w.component->Type().IsA(Button::StaticType())) continue;
        auto* b = static_cast<Button*>(w.component);
        // Buttons of other panels and those that cannot respond are left out, so the focus cannot
        // land on them. The search keeps a button from being listed twice.
        if (b->CanRespond() && PanelOf(*w.object) == top &&
            std::find(buttons.begin(), buttons.end(), b) == buttons.end()) {
            buttons.push_back(b);
            rects.push_back(w.rect);
        }
    }
    // Reading order: by centre height into rows (a button starts a new row when its centre is more
    // than half a button below the row's first), each row left to right.
    std::vector<std::size_t>& idx = sortScratch_;
    idx.resize(buttons.size());
    std::iota(idx.begin(), idx.end(), std::size_t{0});
    std::stable_sort(idx.begin(), idx.end(), [&](std::size_t a, std::size_t b) { return CenterY(rects[a]) < CenterY(rects[b]); });
    std::size_t rowStart = 0;
    // Runs one step past the end so that the last row is sorted too; the first test then keeps
    // `idx[i]` from being read. With buttons 40 high and centres at 100, 110 and 150, the second
    // is 10 below the row's first and stays, while the third is 50 below, over the limit of 20,
    // and starts a new row.
    for (std::size_t i = 0; i <= idx.size(); ++i) {
        const bool newRow = i == idx.size() ||
                            CenterY(rects[idx[i]]) - CenterY(rects[idx[rowStart]]) >
                                0.5f * std::min(rects[idx[i]].h, rects[idx[rowStart]].h);
        if (!newRow) continue;
        std::stable_sort(idx.begin() + static_cast<std::ptrdiff_t>(rowStart), idx.begin() + static_cast<std::ptrdiff_t>(i),
                         [&](std::size_t a, std::size_t b) { return CenterX(rects[a]) < CenterX(rects[b]); });
        rowStart = i;
    }
    for (const std::size_t i : idx) {
        order_.push_back(buttons[i]);
        rects_.push_back(rects[i]);
    }
}

void KeyFocus::Move(FocusKeys::Move move) {
    if (move == FocusKeys::Move::None || order_.empty()) return;
    const Button* from = Focused();
    if (!from) {
        // The first move only shows where the focus is.
        Button* start = Target();
        focused_ = (start ? start : order_.front())->Id();
        return;
    }
    const std::size_t at = static_cast<std::size_t>(std::find(order_.begin(), order_.end(), from) - order_.begin());
    const std::size_t n = order_.size();
    if (move == FocusKeys::Move::Next || move == FocusKeys::Move::Previous) {
        // Wraps at both ends. Adding `n` before taking 1 away keeps the unsigned value from going
        // below zero: from 0 of 3, Previous gives 2.
        const std::size_t to = move == FocusKeys::Move::Next ? (at + 1) % n : (at + n - 1) % n;
        focused_ = order_[to]->Id();
        return;
    }
    // The nearest button whose centre lies that way, sideways distance counting double.
    const float cx = CenterX(rects_[at]), cy = CenterY(rects_[at]);
    float best = std::numeric_limits<float>::max();
    // Starting from the current button means the focus stays put when nothing lies that way.
    std::size_t pick = at;
    for (std::size_t i = 0; i < n; ++i) {
        const float dx = CenterX(rects_[i]) - cx, dy = CenterY(rects_[i]) - cy;
        float along = 0, across = 0;
        switch (move) {
            case FocusKeys::Move::Right: along = dx, across = dy; break;
            case FocusKeys::Move::Left: along = -dx, across = dy; break;
            case FocusKeys::Move::Down: along = dy, across = dx; break;
            default: along = -dy, across = dx; break;
        }
        // Drops the current button itself and those level with it or behind it.
        if (along < 1.0f) continue;
        // A button 100 away and 30 to the side scores 160, so one 150 straight ahead wins. On a
        // tie the earlier in reading order stays.
        const float score = along + 2.0f * std::abs(across);
        if (score < best) best = score, pick = i;
    }
    focused_ = order_[pick]->Id();
}

// One key holds one button: while the slot is taken, another press changes nothing.
void KeyFocus::Hold(ObjectId& held, Button* button) {
    if (!button || !(held == ObjectId{})) return;
    button->Press();
    held = button->Id();
}

void KeyFocus::LetGo(ObjectId& held) {
    if (auto* button = dynamic_cast<Button*>(Object::Find(held))) {
        // Read before Release, which may clear it. A button that lost its press in the meantime is
        // released without a click.
        const bool wasPressed = button->IsPressed();
        button->Release();
        if (wasPressed) button->Click();
    }
    // Emptied even if the button is gone, so that the key can hold another.
    held = ObjectId{};
}

// The order matters. FindPanel comes first because the rest reads its list; moving before pressing
// lets accept act on the newly focused button; pressing before letting go lets a key that went
// down and up within one update still click.
void KeyFocus::Update(const HudLayout& hud, const FocusKeys& keys) {
    FindPanel(hud);
    if (!Panel()) {
        // Keys held as the panel went still let go of their buttons.
        if (!keys.acceptHeld) LetGo(acceptHeld_);
        if (!keys.backHeld) LetGo(backHeld_);
        focused_ = ObjectId{};
        return;
    }
    Move(keys.move);
    if (keys.acceptPressed) Hold(acceptHeld_, Target());
    if (keys.backPressed && TakesBack()) Hold(backHeld_, Panel()->backButton.Get());
    if (!keys.acceptHeld) LetGo(acceptHeld_);
    if (!keys.backHeld) LetGo(backHeld_);
}

// Appends to the end of the quads, so the frame lies over what the layout already holds.
void KeyFocus::MarkFocus(HudLayout& hud) const {
    const Button* f = Focused();
    if (!f || !f->CanRespond()) return;
    // Placed by the layout given, which may be newer than the one the focus was found in.
    const auto it = std::find_if(hud.widgets.begin(), hud.widgets.end(), [f](const HudWidget& w) { return w.component == f; });
    if (it == hud.widgets.end()) return;
    const UiRect r = it->rect;
    const float g = kMarkGap, t = kMarkWidth;
    // The top and bottom strips cover the corners and the side strips fit between them. A button
    // at (50, 50) sized 100 by 40 gets a top strip at (42, 42), 116 wide, and a left strip from y
    // 46 to 94, where the bottom strip begins.
    const UiRect sides[] = {{r.x - g - t, r.y - g - t, r.w + 2 * (g + t), t},
                            {r.x - g - t, r.Bottom() + g, r.w + 2 * (g + t), t},
                            {r.x - g - t, r.y - g, t, r.h + 2 * g},
                            {r.Right() + g, r.y - g, t, r.h + 2 * g}};
    for (const UiRect& s : sides) {
        HudQuad q;
        q.kind = HudQuad::Kind::Rect;
        q.rect = s;
        q.color = kMarkColor;
        q.source = f;
        hud.quads.push_back(q);
    }
}

}  // namespace ms

#pragma once

#include <vector>

#include "platform/core/Object.h"
#include "platform/ui/UiRect.h"

namespace ms {

class Button;
class HudLayout;
class PanelKeys;

// What the keyboard and pad ask of the focus in one frame. A move is a press; accept and back come
// with whether they are still held, so a button stays down while its key does, as under a finger.
struct FocusKeys {
    enum class Move { None, Next, Previous, Up, Down, Left, Right };
    Move move = Move::None;
    bool acceptPressed = false, acceptHeld = false;
    bool backPressed = false, backHeld = false;
};

// The key focus of the HUD: finds the topmost open panel (see PanelKeys), keeps a focused button on
// it and works buttons from the keys. Tab and Shift+Tab go through the panel's buttons in reading
// order (rows top to bottom, each left to right) and wrap; the arrows go to the nearest button that
// way, and stop at the edge. Buttons that cannot respond are passed over.
class KeyFocus {
public:
    void Update(const HudLayout& hud, const FocusKeys& keys);
    // Forgets the panel and the held buttons without working them (their scene is going).
    void Reset();

    const PanelKeys* Panel() const;
    Button* Focused() const;
    // The open panel's buttons that can respond, in focus order.
    const std::vector<Button*>& Order() const { return order_; }
    bool InPanel(const Button& button) const;
    // Whether Enter and Escape have a button to work in the open panel (else the buttons' own key
    // hints keep them).
    bool TakesAccept() const;
    bool TakesBack() const;

    // A frame around the focused button, drawn over everything else.
    void MarkFocus(HudLayout& hud) const;

private:
    void FindPanel(const HudLayout& hud);
    void Move(FocusKeys::Move move);
    Button* Target() const;
    void Hold(ObjectId& held, Button* button);
    static void LetGo(ObjectId& held);

    ObjectId panel_{};
    ObjectId focused_{};
    ObjectId acceptHeld_{};
    ObjectId backHeld_{};
    std::vector<Button*> order_;
    std::vector<UiRect> rects_;  // by order_
    // Kept between frames so that finding the panel allocates nothing in steady state.
    std::vector<Button*> buttonsScratch_;
    std::vector<UiRect> rectsScratch_;
    std::vector<std::size_t> sortScratch_;
};

}  // namespace ms

#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/ButtonBinding.h"

namespace ms {

// How the renderer shows a button.
enum class ButtonVisual { Normal, Pressed, Disabled };

// A HUD button. A finger's touch runs the press bindings, lifting it the release bindings, and a tap
// (touch and lift inside) the click bindings after them. Each binding runs on its own: one that fails
// is logged with the button, the binding and the reason, and the next still runs. A button that is
// not interactable, or not active and enabled, does nothing.
class Button : public Component {
    MS_COMPONENT(Button, Component)
public:
    static void Bind(TypeBuilder<Button>& t);

    void Press();
    void Release();
    void Click();
    // Press, release and click, as one tap of a finger. A binding that disables the button stops the
    // phases after it.
    void Tap();

    bool CanRespond() const { return interactable && IsActiveAndEnabled(); }
    // Between a Press and its Release.
    bool IsPressed() const { return pressed_; }
    ButtonVisual VisualState() const;
    Color CurrentColor() const;

    void OnDisable() override { pressed_ = false; }

    bool interactable = true;
    std::vector<ButtonBinding> onPress;
    std::vector<ButtonBinding> onRelease;
    std::vector<ButtonBinding> onClick;
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    std::string keyHint;  // the desktop key that also works it, e.g. "Space"

private:
    void Run(const std::vector<ButtonBinding>& list, const char* listName);

    bool pressed_ = false;
};

}  // namespace ms

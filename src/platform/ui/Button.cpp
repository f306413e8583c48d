/*
 * Turns presses, releases, clicks and taps into runs of a button's binding lists, and picks the
 * colour that shows its state. Each action first offers itself to the input recorder, then checks
 * whether the button may act, then runs its list through Run. Press and Release share pressed_,
 * which pairs a release with a press that went through; Click does not look at it.
 */
#include "platform/ui/Button.h"

#include "platform/core/Bind.h"
#include "platform/core/Guard.h"
#include "platform/core/InputTape.h"

namespace ms {
namespace {

// Hands an outermost button action to the input recorder.
void Tape(const InputTape::Nested& nested, const Button& button, InputEvent::Kind kind) {
    if (nested.Outermost() && InputTape::Recording()) InputTape::Record({kind, InputTape::PathOf(button.gameObject()), 0});
}

}  // namespace

void Button::Bind(TypeBuilder<Button>& t) {
    t.Field("interactable", &Button::interactable)
     .Field("onPress", &Button::onPress)
     .Field("onRelease", &Button::onRelease)
     .Field("onClick", &Button::onClick)
     .Field("normalColor", &Button::normalColor)
     .Field("pressedColor", &Button::pressedColor)
     .Field("disabledColor", &Button::disabledColor)
     .Field("keyHint", &Button::keyHint)
     .Method("Press", &Button::Press)
     .Method("Release", &Button::Release)
     .Method("Click", &Button::Click)
     .Method("Tap", &Button::Tap);
}

void Button::Press() {
    const InputTape::Nested nested;
    // Recorded before the check below, so a press that the button ignores is on the tape too.
    Tape(nested, *this, InputEvent::Kind::Press);
    if (!CanRespond()) return;
    pressed_ = true;
    Run(onPress, "onPress");
}

void Button::Release() {
    const InputTape::Nested nested;
    Tape(nested, *this, InputEvent::Kind::Release);
    // A press that went through always gets its release, even if the button stopped responding
    // while held: otherwise a hold-to-fire button made non-interactable mid-hold would fire forever.
    const bool wasPressed = pressed_;
    // Cleared before the bindings run, so a binding that calls Release again finds nothing left to
    // release.
    pressed_ = false;
    if (wasPressed && gameObject().activeInHierarchy()) Run(onRelease, "onRelease");
}

void Button::Click() {
    const InputTape::Nested nested;
    Tape(nested, *this, InputEvent::Kind::Click);
    if (!CanRespond()) return;
    Run(onClick, "onClick");
}

void Button::Tap() {
    // This guard lives until Tap returns, so the three calls below are not outermost and the tape
    // gets one Tap rather than four events.
    const InputTape::Nested nested;
    Tape(nested, *this, InputEvent::Kind::Tap);
    Press();
    Release();
    Click();
}

ButtonVisual Button::VisualState() const {
    // Disabled wins over a held press: a button made non-interactable mid-hold shows disabledColor
    // while pressed_ is still true.
    if (!interactable) return ButtonVisual::Disabled;
    return pressed_ ? ButtonVisual::Pressed : ButtonVisual::Normal;
}

Color Button::CurrentColor() const {
    switch (VisualState()) {
        case ButtonVisual::Pressed: return pressedColor;
        case ButtonVisual::Disabled: return disabledColor;
        case ButtonVisual::Normal: break;
    }
    return normalColor;
}

void Button::Run(const std::vector<ButtonBinding>& list, const char* listName) {
    // A copy: an operation may edit this button's bindings while they run.
    const std::vector<ButtonBinding> bindings = list;
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        const ButtonBinding& b = bindings[i];
        // The label carries the zero-based place in the list, e.g. "onClick[1] -> Door.Open()" for
        // the second binding.
        const std::string call = std::string(listName) + "[" + std::to_string(i) + "] -> " + b.Describe();
        GuardedCall(this, call, [&b] { b.Invoke(); });
    }
}

}  // namespace ms

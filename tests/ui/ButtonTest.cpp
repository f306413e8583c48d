/*
 * Checks when a button runs its binding lists and what happens when a binding cannot run. A tap
 * goes through the press, release and click phases, and a phase runs its list in order. A binding
 * names a target object, a component type, a method and perhaps an argument, and these are looked
 * up when it runs, so mistakes surface as log lines at that time. The test weapon writes its calls
 * to the shared Calls() list, from which the tests read both order and arguments.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "platform/ui/Button.h"
#include "UiFixture.h"

namespace ms::uitest {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

struct ButtonFixture : UiFixture {
    // The weapon and the button sit on separate objects, so bindings have to go through their
    // target; the button's own object has no Weapon.
    ButtonFixture() {
        weapon = Make<Weapon>("Player");
        button = Make<Button>("FireButton");
    }
    // Gives a binding without an argument; With() adds one and sets its kind. The method name is
    // not checked here, which lets tests pass a wrong one.
    ButtonBinding Bind(const char* method) { return ButtonBinding::Call(&weapon->gameObject(), "Weapon", method); }
    Weapon* weapon;
    Button* button;
};

TEST(ButtonTap, RunsPressThenReleaseThenClickBindingsInListOrder) {
    ButtonFixture fx;
    // The lists are filled in the reverse of the order they should run in, so the result can come
    // from the phases alone and not from the order of assignment.
    fx.button->onClick = {fx.Bind("Say").With(std::string("click1")), fx.Bind("Say").With(std::string("click2"))};
    fx.button->onRelease = {fx.Bind("Say").With(std::string("release"))};
    fx.button->onPress = {fx.Bind("Say").With(std::string("press"))};
    fx.button->Tap();
    EXPECT_THAT(Calls(), ElementsAre("w.Say press", "w.Say release", "w.Say click1", "w.Say click2"));
    EXPECT_TRUE(fx.NewLogLines().empty());
}

TEST(ButtonTap, HoldToFireSendsTrueOnPressAndFalseOnRelease) {
    ButtonFixture fx;
    fx.button->onPress = {fx.Bind("FireBullet").With(true)};
    fx.button->onRelease = {fx.Bind("FireBullet").With(false)};
    // Press and Release are called separately here, because Tap would do both at once and leave no
    // held state to look at.
    fx.button->Press();
    EXPECT_THAT(Calls(), ElementsAre("w.FireBullet true"));
    EXPECT_TRUE(fx.button->IsPressed());
    EXPECT_EQ(fx.button->VisualState(), ButtonVisual::Pressed);
    EXPECT_EQ(fx.button->CurrentColor(), fx.button->pressedColor);
    fx.Frames(3);  // held across frames
    fx.button->Release();
    EXPECT_THAT(Calls(), ElementsAre("w.FireBullet true", "w.FireBullet false"));
    EXPECT_EQ(fx.button->VisualState(), ButtonVisual::Normal);
}

TEST(ButtonTap, NotInteractableDisabledOrInactiveDoesNothing) {
    // The lambdas capture nothing, so they convert to plain function pointers and work on
    // whichever button they are given.
    const struct { const char* what; void (*apply)(Button&); } cases[] = {
        {"not interactable", [](Button& b) { b.interactable = false; }},
        {"component disabled", [](Button& b) { b.SetEnabled(false); }},
        {"object inactive", [](Button& b) { b.gameObject().SetActive(false); }},
        {"parent inactive", [](Button& b) { b.transform().parent()->gameObject().SetActive(false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ButtonFixture fx;
        GameObject* hud = fx.scene().CreateObject("Hud");
        // The last case switches off the button's parent, so there must be one. The button's own
        // object stays switched on there, which shows that the state of its ancestors counts.
        fx.button->transform().SetParent(&hud->transform());
        fx.button->onPress = {fx.Bind("Reload")};
        fx.button->onRelease = {fx.Bind("Reload")};
        fx.button->onClick = {fx.Bind("Reload")};
        c.apply(*fx.button);
        fx.button->Tap();
        // Tap ends with a release, so it would leave the button unpressed even if it had worked. A
        // lone Press would leave it held, which gives the IsPressed check its meaning.
        fx.button->Press();
        EXPECT_TRUE(Calls().empty());
        EXPECT_FALSE(fx.button->IsPressed());
    }
}

// The press list still runs to its end, but the button checks again before a later phase whether
// it can respond. Neither the release nor the click is therefore recorded.
TEST(ButtonTap, BindingThatHidesTheButtonStopsTheLaterPhases) {
    ButtonFixture fx;
    fx.weapon->target = &fx.button->gameObject();
    fx.button->onPress = {fx.Bind("Reload"), fx.Bind("UseTarget")};  // the second hides the button
    fx.button->onRelease = {fx.Bind("Say").With(std::string("release"))};
    fx.button->onClick = {fx.Bind("Say").With(std::string("click"))};
    fx.button->Tap();
    EXPECT_THAT(Calls(), ElementsAre("w.Reload", "w.UseTarget"));
}

TEST(ButtonTap, AHeldButtonThatStopsRespondingStillGetsItsRelease) {
    ButtonFixture fx;
    fx.button->onRelease = {fx.Bind("Reload")};
    fx.button->Press();
    // Disabled wins over Pressed in the visual state, although the button is still held at this
    // point.
    fx.button->interactable = false;
    EXPECT_EQ(fx.button->VisualState(), ButtonVisual::Disabled);
    EXPECT_EQ(fx.button->CurrentColor(), fx.button->disabledColor);
    fx.button->Release();  // a hold-to-fire button must not keep firing
    EXPECT_FALSE(fx.button->IsPressed());
    EXPECT_THAT(Calls(), ElementsAre("w.Reload"));
    fx.button->Release();  // no second release without a press
    EXPECT_THAT(Calls(), ElementsAre("w.Reload"));

    // Press is refused on a button that is not interactable, so this has to be restored before the
    // second half can start.
    fx.button->interactable = true;
    fx.button->Press();
    fx.button->gameObject().SetActive(false);  // hiding the object lets go of it
    EXPECT_FALSE(fx.button->IsPressed());
}

TEST(ButtonBindings, AWrongBindingIsLoggedOnceAndTheNextStillRuns) {
    // A row builds its binding from the fixture of its own run, since targets must belong to that
    // scene. The reason is matched as part of the log line, after the button and the list position
    // have been checked.
    const struct { const char* what; ButtonBinding (*make)(ButtonFixture&); const char* reason; } cases[] = {
        {"empty target", [](ButtonFixture&) { return ButtonBinding::Call(nullptr, "Weapon", "Reload"); },
         "target object is missing"},
        {"removed target",
         [](ButtonFixture& fx) {
             // The binding is made while the object exists and outlives it. Once the object is
             // destroyed and a frame has passed, the target reads as missing, just as an empty one
             // does.
             GameObject* gone = fx.scene().CreateObject("Gone");
             ButtonBinding b = ButtonBinding::Call(gone, "Weapon", "Reload");
             fx.scene().Destroy(gone);
             fx.Frames(1);
             return b;
         },
         "target object is missing"},
        {"unknown type",
         [](ButtonFixture& fx) {
             ButtonBinding b = fx.Bind("Reload");
             b.component = "Wepon";
             return b;
         },
         "there is no component type 'Wepon'"},
        {"target lacks it",
         [](ButtonFixture& fx) { return ButtonBinding::Call(&fx.button->gameObject(), "Weapon", "Reload"); },
         "'FireButton' has no Weapon"},
        {"unknown method", [](ButtonFixture& fx) { return fx.Bind("Reloadd"); }, "Weapon has no operation 'Reloadd'"},
        {"argument missing", [](ButtonFixture& fx) { return fx.Bind("FireBullet"); },
         "Weapon.FireBullet takes bool, the binding gives none"},
        {"argument unwanted", [](ButtonFixture& fx) { return fx.Bind("Reload").With(3); },
         "Weapon.Reload takes no argument, the binding gives 3"},
        {"argument of the wrong kind", [](ButtonFixture& fx) { return fx.Bind("SetAmmo").With(std::string("six")); },
         "Weapon.SetAmmo takes int, the binding gives string \"six\""},
        {"unknown argKind",
         [](ButtonFixture& fx) {
             // argKind is plain text that scene data can fill in, so a word outside the accepted
             // list is possible and has to be caught when the binding runs.
             ButtonBinding b = fx.Bind("SetAmmo");
             b.argKind = "integer";
             return b;
         },
         "argKind 'integer' is not one of none, bool, int, float, string"},
        {"operation fails", [](ButtonFixture& fx) { return fx.Bind("UseTarget"); }, "MissingReferenceException"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ButtonFixture fx;
        ButtonBinding bad = c.make(fx);
        // Moves the log mark past whatever making the binding wrote, since one row runs a frame.
        // The count below then covers the click alone.
        fx.logStart = Log::LineCount();
        // The bad binding goes first, which gives position 0 in the message and leaves a good one
        // after it to prove that the list goes on.
        fx.button->onClick = {bad, fx.Bind("Say").With(std::string("next"))};
        fx.button->Click();
        // Looks at the last call only: in the failing-operation row the weapon method itself is
        // entered and may record its call before it throws.
        EXPECT_EQ(Calls().back(), "w.Say next");
        const std::vector<std::string> lines = fx.NewLogLines();
        // ASSERT, because the checks after it read lines[0] and need it to exist.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_THAT(lines[0], HasSubstr("Button.onClick[0]"));
        EXPECT_THAT(lines[0], HasSubstr("on 'FireButton'"));
        EXPECT_THAT(lines[0], HasSubstr(c.reason));
    }
}

TEST(ButtonBindings, NumbersConvertToTheOperationsKind) {
    ButtonFixture fx;
    // An int goes to a float operation and a float to an int one: 2 arrives as 2.000000 and 4.0 as
    // 4. Text is not converted this way, as the table above shows for "six".
    fx.button->onClick = {fx.Bind("SetSpread").With(2), fx.Bind("SetAmmo").With(4.0f)};
    fx.button->Click();
    EXPECT_THAT(Calls(), ElementsAre("w.SetSpread 2.000000", "w.SetAmmo 4"));
    EXPECT_TRUE(fx.NewLogLines().empty());
}

TEST(ButtonBindings, ListsAreRegisteredForSceneDataAndTapIsCallableByName) {
    ButtonFixture fx;
    // Walks from the field to its array type, then to the element and its record. ASSERT is used
    // on the way, since the next step goes through the pointer just found.
    const FieldInfo* f = Button::StaticType().FindField("onPress");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->type->kind, FieldKind::Array);
    const RecordInfo* rec = f->type->element->record;
    ASSERT_NE(rec, nullptr);
    for (const char* name : {"target", "component", "method", "argKind", "boolArg", "intArg", "floatArg", "stringArg"}) {
        EXPECT_NE(rec->FindField(name), nullptr) << name;
    }
    // Fill one binding through the field descriptions, as scene loading does.
    void* list = f->In(fx.button);
    // The list must be sized before an element is asked for. The element pointer leads into the
    // list's own storage, so the list must not be resized again while b is in use.
    f->type->resize(list, 1);
    void* b = f->type->at(list, 0);
    // In() gives an untyped address, so the casts here must name the exact registered field types;
    // nothing checks them. The target is set by object id and not by pointer.
    static_cast<Ref<GameObject>*>(rec->FindField("target")->In(b))->SetId(fx.weapon->gameObject().Id());
    *static_cast<std::string*>(rec->FindField("component")->In(b)) = "Weapon";
    *static_cast<std::string*>(rec->FindField("method")->In(b)) = "SetAmmo";
    *static_cast<std::string*>(rec->FindField("argKind")->In(b)) = "int";
    *static_cast<int*>(rec->FindField("intArg")->In(b)) = 12;

    const MethodInfo* tap = Button::StaticType().FindMethod("Tap", 0);
    ASSERT_NE(tap, nullptr);
    // Proves that fields written without Call() or With() make a working binding: argKind "int"
    // selects intArg, so SetAmmo receives 12.
    tap->Invoke(*fx.button, Arg{});
    EXPECT_THAT(Calls(), ElementsAre("w.SetAmmo 12"));
}

}  // namespace
}  // namespace ms::uitest

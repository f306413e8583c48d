/*
 * Drives KeyFocus frame by frame with made-up key states and checks which button has the focus,
 * which one is pressed and what gets clicked. Each Step builds a fresh HudLayout from the scene
 * and passes it to Update, so a change to the scene takes part from the next Step on. The buttons
 * report their clicks to one shared Counter, whose hits show how many clicks happened but not
 * which button made them. KeyFocus keeps its panel and focus between steps, so the order of the
 * steps matters in every test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CaseName.h"
#include "ViewTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/view/HudLayout.h"
#include "platform/view/KeyFocus.h"
#include "platform/view/PanelKeys.h"

namespace ms::viewtest {
namespace {

using Move = FocusKeys::Move;

// A dialog over the HUD: a pause button outside it, and inside a 2 x 2 grid (the top-right button a
// little lower than its row mate, as hand-placed buttons are) with a wide button under it.
class KeyFocusTest : public testing::Test, public EngineFixture {
protected:
    // Positions inside the dialog are relative to its corner at (300, 100), so D at (400, 200) is
    // at (700, 300) on screen. The dialog's canvas has sorting order 5 and so lies above the HUD's
    // 0. B is 20 units lower than A, yet must still count as the same row.
    KeyFocusTest() {
        GameObject* hud = MakeCanvas("Hud");
        pause = AddButton(hud, "Pause", 1200, 10, 60, 60);
        GameObject* top = MakeCanvas("Dialogs", 5);
        dialog = MakeElement(top, "Dialog", 300, 100, 680, 500);
        panel = dialog->AddComponent<PanelKeys>();
        a = AddButton(dialog, "A", 40, 40, 200, 80);
        b = AddButton(dialog, "B", 400, 60, 200, 80);
        c = AddButton(dialog, "C", 40, 200, 200, 80);
        d = AddButton(dialog, "D", 400, 200, 200, 80);
        wide = AddButton(dialog, "Wide", 40, 360, 560, 80);
    }
    Button* AddButton(GameObject* parent, const std::string& name, float x, float y, float w, float h) {
        Button* button = MakeElement(parent, name, x, y, w, h)->AddComponent<Button>();
        // Only onClick is bound, so hits stays unchanged while a button is merely held down.
        button->onClick.push_back(ButtonBinding::Call(&counter->gameObject(), "Counter", "Hit"));
        return button;
    }
    // With no argument no key is down, which also serves as the frame in which a held key is let
    // go.
    void Step(FocusKeys keys = {}) { focus.Update(HudLayout::Build(*scene, 1280, 720, false), keys); }
    void Go(Move move) {
        FocusKeys k;
        k.move = move;
        Step(k);
    }
    // Enter (or the pad's A) pressed and let go over two frames.
    void Accept() {
        FocusKeys down;
        down.acceptPressed = down.acceptHeld = true;
        Step(down);
        Step();
    }
    void Back() {
        FocusKeys down;
        down.backPressed = down.backHeld = true;
        Step(down);
        Step();
    }
    std::string FocusedName() const { return focus.Focused() ? focus.Focused()->gameObject().name() : "none"; }

    // The initialiser may use scene because the EngineFixture base is constructed first. The
    // constructor body then binds the buttons to this counter.
    Counter* counter = scene->CreateObject("Target")->AddComponent<Counter>();
    Button* pause;
    GameObject* dialog;
    PanelKeys* panel;
    Button *a, *b, *c, *d, *wide;
    KeyFocus focus;
};

// Next from no focus lands on A, and from Wide it wraps round to A again.
TEST_F(KeyFocusTest, TabGoesInReadingOrderAndWrapsPassingOverButtonsThatCannotRespond) {
    Step();
    ASSERT_EQ(focus.Panel(), panel);
    ASSERT_EQ(focus.Order(), (std::vector<Button*>{a, b, c, d, wide}));  // the pause button is not the dialog's
    EXPECT_EQ(FocusedName(), "none");
    const std::vector<std::string> forward = {"A", "B", "C", "D", "Wide", "A"};
    for (const std::string& name : forward) {
        Go(Move::Next);
        EXPECT_EQ(FocusedName(), name);
    }
    Go(Move::Previous);
    EXPECT_EQ(FocusedName(), "Wide");
    d->interactable = false;
    c->gameObject().SetActive(false);
    // D cannot respond and C is inactive, so going back from Wide passes over both and lands on B.
    // Two more steps give A and then, wrapping, Wide.
    Go(Move::Previous);
    EXPECT_EQ(FocusedName(), "B");
    Go(Move::Previous);
    Go(Move::Previous);
    EXPECT_EQ(FocusedName(), "Wide");
}

// The buttons are given by name because these rows are made before any fixture, and so any button,
// exists.
struct ArrowCase {
    std::string name;
    std::string from;
    Move move;
    std::string to;
};

// WithParamInterface adds only the parameter, since KeyFocusTest already brings in testing::Test.
class KeyFocusArrows : public KeyFocusTest, public testing::WithParamInterface<ArrowCase> {};

TEST_P(KeyFocusArrows, GoToTheNearestButtonThatWayAndStopAtTheEdge) {
    const ArrowCase& row = GetParam();
    // Making the start button the default before the first Step lets the panel open with the focus
    // on it, without using the moves under test.
    for (Button* button : {a, b, c, d, wide})
        if (button->gameObject().name() == row.from) panel->defaultButton = button;
    Step();
    Go(row.move);
    EXPECT_EQ(FocusedName(), row.to);
}

// Rows worth tracing: right of A, B's centre is 20 units lower and D's is 160 lower, so B is
// nearer. Up from Wide, the centres of C and D are both 180 units to the side, and C is the
// expected answer.
INSTANTIATE_TEST_SUITE_P(
    Grid, KeyFocusArrows,
    testing::Values(ArrowCase{"RightFromAIsB", "A", Move::Right, "B"},
                    ArrowCase{"DownFromAIsC", "A", Move::Down, "C"},
                    ArrowCase{"DownFromBIsD", "B", Move::Down, "D"},
                    ArrowCase{"LeftFromDIsC", "D", Move::Left, "C"},
                    ArrowCase{"UpFromDIsB", "D", Move::Up, "B"},
                    ArrowCase{"DownFromDIsWide", "D", Move::Down, "Wide"},
                    ArrowCase{"UpFromWideIsC", "Wide", Move::Up, "C"},
                    ArrowCase{"RightFromBStays", "B", Move::Right, "B"},
                    ArrowCase{"DownFromWideStays", "Wide", Move::Down, "Wide"}),
    test::CaseName());

TEST_F(KeyFocusTest, EnterWorksTheFocusedOrElseTheDefaultButtonPressedWhileHeldClickedOnLettingGo) {
    Accept();
    EXPECT_EQ(counter->hits, 0);  // no default and nothing focused: nothing to press
    EXPECT_FALSE(focus.TakesAccept());

    panel->defaultButton = c;
    dialog->SetActive(false);
    // This Step lets KeyFocus see the panel closed. Without it, closing and opening again would
    // fall between two updates and the panel would look as if it had stayed open.
    Step();
    EXPECT_EQ(focus.Panel(), nullptr);
    dialog->SetActive(true);  // opened again: the focus starts on the default
    Step();
    EXPECT_EQ(FocusedName(), "C");

    // acceptPressed is set only in the first frame and acceptHeld for as long as the key is down.
    // The click must wait for the frame with neither, so hits is still 0 after the second step.
    FocusKeys down;
    down.acceptPressed = down.acceptHeld = true;
    Step(down);
    EXPECT_TRUE(c->IsPressed());
    FocusKeys held;
    held.acceptHeld = true;
    Step(held);
    EXPECT_EQ(counter->hits, 0);
    Step();
    EXPECT_FALSE(c->IsPressed());
    EXPECT_EQ(counter->hits, 1);

    // The move goes from C to D, so the second hit comes from the focused button and not from the
    // default.
    Go(Move::Right);
    Accept();
    EXPECT_EQ(counter->hits, 2);
    EXPECT_FALSE(d->IsPressed());

    // A default that cannot respond is no target: Enter stays with the buttons' own key hints.
    Step();
    // Both are switched off because C is the default and D had the focus. Either one could
    // otherwise still take Enter.
    c->interactable = false;
    d->interactable = false;
    dialog->SetActive(false);
    Step();
    dialog->SetActive(true);
    Step();
    EXPECT_FALSE(focus.TakesAccept());
}

TEST_F(KeyFocusTest, EscapeWorksTheBackButtonOnlyWhenThePanelNamesOne) {
    Step();
    EXPECT_FALSE(focus.TakesBack());
    Back();
    EXPECT_EQ(counter->hits, 0);
    // The dialog stays open here, so a back button named later works without opening the panel
    // again.
    panel->backButton = wide;
    Step();
    EXPECT_TRUE(focus.TakesBack());
    Back();
    EXPECT_EQ(counter->hits, 1);
    EXPECT_FALSE(wide->IsPressed());
}

TEST_F(KeyFocusTest, TheTopmostOpenPanelHasTheKeysAndNoPanelMeansNoFocus) {
    GameObject* over = MakeCanvas("Over", 9);
    GameObject* confirm = MakeElement(over, "Confirm", 400, 300, 400, 200);
    confirm->AddComponent<PanelKeys>();
    Button* yes = AddButton(confirm, "Yes", 20, 20, 150, 60);
    Step();
    EXPECT_EQ(focus.Order(), std::vector<Button*>{yes});
    // A is still on screen, but its dialog lies under the one that has the keys (sorting order 5
    // against 9).
    EXPECT_FALSE(focus.InPanel(*a));
    confirm->SetActive(false);
    Step();
    EXPECT_EQ(focus.Panel(), panel);
    dialog->SetActive(false);
    Step();
    EXPECT_EQ(focus.Panel(), nullptr);
    // The pause button is still in the HUD, but it belongs to no PanelKeys, so Next has nowhere to
    // go.
    Go(Move::Next);
    EXPECT_EQ(FocusedName(), "none");
}

TEST_F(KeyFocusTest, TheMarkFramesTheFocusedButtonOnTop) {
    panel->defaultButton = d;
    Step();
    HudLayout hud = HudLayout::Build(*scene, 1280, 720, false);
    // MarkFocus appends to the layout it is given, so the quads from this index on are the mark's
    // four sides.
    const std::size_t before = hud.quads.size();
    focus.MarkFocus(hud);
    ASSERT_EQ(hud.quads.size(), before + 4);
    const UiRect button = hud.WidgetAt(800, 340)->rect;  // D, in screen pixels
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    for (std::size_t i = before; i < hud.quads.size(); ++i) {
        const UiRect& side = hud.quads[i].rect;
        EXPECT_EQ(hud.quads[i].source, d);
        // Each side is a thin bar just outside the button, never over its face.
        EXPECT_LE(std::min(side.w, side.h), 8.0f);
        EXPECT_FALSE(side.x >= button.x && side.Right() <= button.Right() && side.y >= button.y &&
                     side.Bottom() <= button.Bottom());
        left = std::min(left, side.x), right = std::max(right, side.Right());
        top = std::min(top, side.y), bottom = std::max(bottom, side.Bottom());
    }
    // Taken together the bars must reach past the button on all four sides, yet the whole frame
    // stays under 200 + 30 units wide.
    EXPECT_TRUE(left < button.x && right > button.Right() && top < button.y && bottom > button.Bottom());
    EXPECT_LT(right - left, button.w + 30);
    // No Step follows, so KeyFocus has not been updated since. MarkFocus itself has to notice that
    // the button can no longer respond.
    d->interactable = false;
    HudLayout later = HudLayout::Build(*scene, 1280, 720, false);
    const std::size_t count = later.quads.size();
    focus.MarkFocus(later);
    EXPECT_EQ(later.quads.size(), count);  // a button that went unusable shows no mark
}

}  // namespace
}  // namespace ms::viewtest

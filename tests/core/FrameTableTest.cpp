/*
 * Checks that a frame calls its systems in the order fixed by the table kFrameSystems, not in the
 * order they were added. Probes override the frame hooks and append "phase name" entries to one
 * shared list. ExpectedFromTable builds the same kind of list from the table, and the two are
 * compared. As the list is static and outlives each test, it has to be cleared just before the
 * frame under test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace ms {
namespace {

// Both the recorded and the expected entries take their first word from here, so the two lists can
// be compared as plain strings.
const char* PhaseName(FramePhase p) {
    switch (p) {
        case FramePhase::Input: return "input";
        case FramePhase::Physics: return "physics";
        case FramePhase::Animation: return "animation";
        case FramePhase::Navigation: return "navigation";
        case FramePhase::Ui: return "ui";
        case FramePhase::Draw: return "draw";
        case FramePhase::EndFrame: return "end";
        default: return "?";
    }
}

std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

// Stands in for the system of one slot and notes every hook the frame calls on it.
class Probe final : public EngineSystem {
public:
    Probe(SystemSlot slot, std::string name) : slot_(slot), name_(std::move(name)) {}
    SystemSlot Slot() const override { return slot_; }
    void Input() override { Note(FramePhase::Input); }
    void PhysicsStep(float) override { Note(FramePhase::Physics); }
    void Animate(float) override { Note(FramePhase::Animation); }
    void Navigate(float) override { Note(FramePhase::Navigation); }
    void UpdateUi() override { Note(FramePhase::Ui); }
    void Draw() override { Note(FramePhase::Draw); }
    void EndFrame() override { Note(FramePhase::EndFrame); }
    const std::string& name() const { return name_; }

private:
    // An entry reads like "input view": the phase, a space, then the probe's own name.
    void Note(FramePhase p) { Calls().push_back(std::string(PhaseName(p)) + " " + name_); }
    SystemSlot slot_;
    std::string name_;
};

// The order matters: ExpectedFromTable walks this array, so it states the order in which the
// phases of a frame must follow each other.
constexpr FramePhase kSystemPhases[] = {FramePhase::Input, FramePhase::Physics,  FramePhase::Animation,
                                        FramePhase::Navigation, FramePhase::Ui, FramePhase::Draw,
                                        FramePhase::EndFrame};

// What one frame with one physics step must call, read off the table: phase by phase, the rows
// that take part, in row order; `probes` are in the order they were added.
std::vector<std::string> ExpectedFromTable(const std::vector<Probe*>& probes) {
    std::vector<std::string> out;
    for (FramePhase p : kSystemPhases) {
        for (const FrameSystemRow& row : kFrameSystems) {
            // A row's phases are a bit set. A probe overrides hooks its slot has no part in, so a
            // call outside the row's phases would show up as an extra entry.
            if (!(row.phases & PhaseBit(p))) continue;
            // Probes sharing a slot come out in the order they were added, which is the rule for
            // "other 1" and "other 2".
            for (const Probe* probe : probes) {
                if (probe->Slot() == row.slot) out.push_back(std::string(PhaseName(p)) + " " + probe->name());
            }
        }
    }
    return out;
}

TEST(FrameTable, SystemsRunInTheTablesOrderWhateverOrderTheyWereAddedIn) {
    // Two of the same slot keep the order they were added in ("other 1" before "other 2").
    const std::vector<std::vector<int>> orders = {{0, 1, 2, 3, 4, 5, 6, 7}, {7, 6, 5, 4, 3, 2, 1, 0}, {4, 6, 0, 7, 2, 5, 1, 3}};
    for (const std::vector<int>& order : orders) {
        // Declared before the engine, so the probes are destroyed after it. Indices 0 to 5 have a
        // slot of their own; 6 and 7 share SystemSlot::Other.
        Probe probes[] = {{SystemSlot::Physics, "physics"}, {SystemSlot::Animation, "animation"},
                          {SystemSlot::Navigation, "navigation"}, {SystemSlot::Scenes, "scenes"},
                          {SystemSlot::View, "view"}, {SystemSlot::Player, "player"},
                          {SystemSlot::Other, "other 1"}, {SystemSlot::Other, "other 2"}};
        Engine engine;
        std::vector<Probe*> added;
        // Numbers the "other" probes by arrival: in the reversed order index 7 comes first and
        // still picks probes[6], "other 1".
        int others = 0;
        for (int i : order) {
            // Whichever "other" comes first in the permutation is "other 1".
            Probe* p = i >= 6 ? &probes[6 + others++] : &probes[i];
            engine.AddSystem(p);
            added.push_back(p);
        }
        Calls().clear();
        // A frame exactly one fixed step long runs one physics step, which is what the expected
        // list assumes.
        engine.Frame(GameClock::kFixedStep);
        EXPECT_EQ(Calls(), ExpectedFromTable(added)) << "added in order " << ::testing::PrintToString(order);
    }
}

TEST(FrameTable, AddingTwiceOrRemovingTakesEffectInEveryPhase) {
    Engine engine;
    Probe view(SystemSlot::View, "view");
    Probe physics(SystemSlot::Physics, "physics");
    engine.AddSystem(&view);
    // The second add must not make the view run twice: it appears once in each of its phases
    // below.
    engine.AddSystem(&view);
    engine.AddSystem(&physics);
    Calls().clear();
    engine.Frame(GameClock::kFixedStep);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"input view", "physics physics", "ui view", "draw view"}));

    engine.RemoveSystem(&view);
    Calls().clear();
    engine.Frame(GameClock::kFixedStep);
    EXPECT_EQ(Calls(), std::vector<std::string>{"physics physics"});
}

TEST(FrameTable, ASystemDestroyedFirstLeavesItsEngineAndItsRegistration) {
    Engine engine;
    {
        // Destroyed at the end of this scope while the engine lives on. The engine must then hold
        // no pointer to it, neither among its services nor in its frame phases, or the next frame
        // would call a dead object.
        Probe probe(SystemSlot::Animation, "gone");
        engine.AddSystem(&probe);
        EXPECT_EQ(engine.Services().Find<Probe>(), &probe);
    }
    EXPECT_EQ(engine.Services().Find<Probe>(), nullptr);
    Calls().clear();
    engine.Frame(GameClock::kFixedStep);
    EXPECT_TRUE(Calls().empty());
}

}  // namespace
}  // namespace ms

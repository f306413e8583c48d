/*
 * Checks how game time drives waits, delayed calls, sequences and physics steps, and what ends
 * them early. Small components note the frame or count their runs, while the tests advance the
 * engine by chosen frame lengths and time scales. Waits and delayed calls share one rule: they end
 * on the first frame whose time is past their end, not on the one that just reaches it. The last
 * tests show that a missing reference stops one call but not the frame.
 */
#include <gtest/gtest.h>

#include "TestComponents.h"

namespace ms {
namespace {

using test::EngineFixture;
using test::Journal;

// Counts frames until a wait, or a delayed call, ends.
class Waiter : public Component {
    MS_COMPONENT(Waiter, Component)
public:
    static void Bind(TypeBuilder<Waiter>& t) { t.Method("Done", &Waiter::Done); }
    // Notes the number of the frame in which the wait ended, which the test compares with the one
    // from the delayed call.
    Sequence WaitOnce(double seconds) {
        co_await Wait(seconds);
        waitEndedFrame = Time::frameCount();
    }
    void Done() { callFrame = Time::frameCount(); }
    // -1 means "not yet"; the test loop polls for it, and it is also the expected result of a wait
    // that never ends.
    std::int64_t waitEndedFrame = -1;
    std::int64_t callFrame = -1;
};

struct TimeCase {
    const char* name;
    double wait;
    double dt;
    float timeScale;
    std::int64_t expectedFrame;  // -1: never within 200 frames
};

TEST(TimeRules, WaitsAndDelayedCallsEndOnTheFirstFramePastTheirEnd) {
    // At 60 frames per second, 18 frames make exactly 0.3 s, so the 19th is the first one past it.
    // At half speed a frame counts 1/120 s, so 36 frames reach 0.3 s and the 37th ends the wait.
    // With 5 s frames cut to 1/3 s, three frames make 1 s and the fourth passes it.
    const TimeCase cases[] = {
        {"0.3 s at 60 fps", 0.3, 1.0 / 60.0, 1.0f, 19},
        {"0.3 s at 30 fps", 0.3, 1.0 / 30.0, 1.0f, 10},
        {"half speed", 0.3, 1.0 / 60.0, 0.5f, 37},
        {"time scale 0 holds it", 0.3, 1.0 / 60.0, 0.0f, -1},
        {"a stall counts at most 1/3 s", 1.0, 5.0, 1.0f, 4},
        {"zero wait is the next frame", 0.0, 1.0 / 60.0, 1.0f, 1},
    };
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(c.name);
        RegisterComponent<Waiter>();
        EngineFixture f;
        // The scale is set before anything is scheduled, so it holds for the whole wait.
        f.engine.Clock().SetTimeScale(c.timeScale);
        Waiter* w = f.Make<Waiter>("w");
        w->StartSequence(w->WaitOnce(c.wait));
        w->Invoke("Done", static_cast<float>(c.wait));
        // Stops as soon as the wait ends; the limit of 200 frames ends the case with time scale 0.
        for (int i = 0; i < 200 && w->waitEndedFrame < 0; ++i) f.engine.Frame(c.dt);
        EXPECT_EQ(w->waitEndedFrame, c.expectedFrame);
        // The extra frames give a late delayed call the chance to run, so that it would show up as
        // a wrong frame number.
        f.Frames(2, c.dt);
        EXPECT_EQ(w->callFrame, c.expectedFrame);
    }
}

TEST(TimeRules, PhysicsStepsFollowTheFixedStep) {
    struct StepCase {
        double dt;
        float timeScale;
        int frames;
        int expectedSteps;
    };
    // The cases with 50 steps all cover one second of game time, at 0.02 s a step: 30 frames at
    // double speed do, and so do 3 frames of 1 s, each cut to 1/3 s.
    const StepCase cases[] = {{1.0 / 60.0, 1.0f, 60, 50}, {1.0 / 30.0, 1.0f, 30, 50}, {1.0 / 60.0, 0.0f, 60, 0},
                              {1.0 / 60.0, 2.0f, 30, 50}, {1.0, 1.0f, 3, 50}};
    for (const StepCase& c : cases) {
        EngineFixture f;
        f.engine.Clock().SetTimeScale(c.timeScale);
        auto* t = f.Make<test::Ticker>("t");
        f.Frames(c.frames, c.dt);
        EXPECT_EQ(t->fixed, c.expectedSteps) << "dt " << c.dt << " scale " << c.timeScale;
        // Update runs once a frame whatever the time scale, even when no physics step does.
        EXPECT_EQ(t->updates, c.frames);
    }
}

TEST(TimeRules, TimeScaleZeroStopsGameTimeButNotFrames) {
    EngineFixture f;
    f.Frames(10);
    const double before = Time::time();
    Time::SetTimeScale(0.0f);
    f.Frames(10);
    EXPECT_EQ(Time::time(), before);
    EXPECT_EQ(Time::deltaTime(), 0.0f);
    // The ten frames at time scale 0 are counted like the ten before them.
    EXPECT_EQ(Time::frameCount(), 20);
}

TEST(DelayedCalls, SurviveDisableAndDeactivationButNotRemoval) {
    EngineFixture f;
    auto* disabled = f.Make<test::Recorder>("a");
    auto* deactivated = f.Make<test::Recorder>("b");
    auto* removed = f.Make<test::Recorder>("c");
    auto* removedComponent = f.Make<test::Recorder>("d");
    disabled->label = "disabled";
    deactivated->label = "deactivated";
    removed->label = "removed";
    removedComponent->label = "removedComponent";
    for (auto* r : {disabled, deactivated, removed, removedComponent}) r->Invoke("Ping", 0.5f);
    f.Frames(1);
    disabled->SetEnabled(false);
    deactivated->gameObject().SetActive(false);
    // Removal happens at the end of the next frame, long before the calls fall due at 0.5 s.
    Destroy(&removed->gameObject());
    Destroy(removedComponent);
    Journal().clear();
    f.Frames(60);
    std::vector<std::string> pings;
    // The journal also holds the hooks that removal sets off, such as OnDestroy, so only the pings
    // are picked out.
    for (const std::string& line : Journal()) {
        if (line.ends_with(".Ping")) pings.push_back(line);
    }
    EXPECT_EQ(pings, (std::vector<std::string>{"disabled.Ping", "deactivated.Ping"}));
}

TEST(DelayedCalls, CallsDueInOneFrameRunInTheOrderTheyFallDue) {
    EngineFixture f;
    auto* r = f.Make<test::Recorder>("r");
    f.Frames(1);
    // Made out of time order on purpose: the calls must run by due time, and by the order they
    // were made where the times are equal.
    r->Invoke("Note", 0.25f, std::string("third"));
    r->Invoke("Note", 0.05f, std::string("first"));
    r->Invoke("Note", 0.20f, std::string("second"));
    r->Invoke("Note", 0.25f, std::string("fourth"));  // same time: the order they were made
    Journal().clear();
    // 0.3 s is below the 1/3 s a frame may count, so the frame takes in its full length and passes
    // 0.25 s.
    f.engine.Frame(0.3);  // all four fall due in this one frame
    EXPECT_EQ(Journal(), (std::vector<std::string>{"r.Note first", "r.Note second", "r.Note third", "r.Note fourth"}));
}

TEST(DelayedCalls, UnknownOperationOrArgumentIsLoggedNotScheduled) {
    EngineFixture f;
    auto* r = f.Make<test::Recorder>("r");
    const std::size_t mark = Log::LineCount();
    r->Invoke("NoSuchThing", 0.1f);
    // Note takes a string, so the number 5 does not fit and the call is refused when it is made,
    // not when it would fall due.
    r->Invoke("Note", 0.1f, 5);
    EXPECT_EQ(f.engine.Sched().PendingCount(), 0u);
    EXPECT_EQ(Log::LinesSince(mark).size(), 2u);
}

TEST(Sequences, StoppingEndsWaitsButKeepsDelayedCalls) {
    EngineFixture f;
    auto* r = f.Make<test::Recorder>("r");
    r->StartSequence(r->Ticks(), "Ticks");
    EXPECT_EQ(r->counter, 1);  // ran at once up to its first wait
    r->Invoke("Ping", 0.5f);
    // Ten frames are about 0.167 s: the first 0.1 s wait ends in the 7th frame, and the next one
    // is still running.
    f.Frames(10);
    EXPECT_EQ(r->counter, 2);
    r->StopAllSequences();
    EXPECT_EQ(r->RunningSequenceCount(), 0u);
    Journal().clear();
    f.Frames(60);
    // The stopped sequence never resumes, while the ping made before the stop still arrives, as
    // delayed calls are kept apart from sequences.
    EXPECT_EQ(r->counter, 2);
    EXPECT_EQ(Journal(), std::vector<std::string>{"r.Ping"});
}

TEST(Sequences, DeactivationAndRemovalEndThem) {
    EngineFixture f;
    auto* a = f.Make<test::Recorder>("a");
    auto* b = f.Make<test::Recorder>("b");
    a->StartSequence(a->Ticks());
    b->StartSequence(b->Ticks());
    a->gameObject().SetActive(false);
    Destroy(&b->gameObject());
    f.Frames(60);
    // Both sequences counted once at their start. Deactivation ended a's sequence during its first
    // wait, so the count stays at 1.
    EXPECT_EQ(a->counter, 1);
    EXPECT_EQ(a->RunningSequenceCount(), 0u);
    a->gameObject().SetActive(true);
    f.Frames(60);
    EXPECT_EQ(a->counter, 1);  // not restarted by reactivation
    // A sequence cannot start on an inactive object.
    a->gameObject().SetActive(false);
    a->StartSequence(a->Ticks());
    EXPECT_EQ(a->RunningSequenceCount(), 0u);
}

// A chain that starts a fresh sequence of itself and ends, as firing chains do; a release stops all.
class Chain : public Component {
    MS_COMPONENT(Chain, Component)
public:
    static void Bind(TypeBuilder<Chain>&) {}
    // Starts its successor as its last step, so the number of running sequences stays the same
    // from shot to shot.
    Sequence Fire() {
        ++shots;
        co_await Wait(0.3);
        StartSequence(Fire(), "Fire");
    }
    Sequence StopSelfThenWait() {
        // The code after this call still runs up to the next co_await; the second count is never
        // reached.
        StopAllSequences();  // stops itself too: it ends at its next wait
        ++shots;
        co_await Wait(0.1);
        ++shots;
    }
    int shots = 0;
};

TEST(Sequences, ChainsRestartThemselvesAndStopTogether) {
    RegisterComponent<Chain>();
    EngineFixture f;
    auto* c = f.Make<Chain>("gun");
    c->StartSequence(c->Fire(), "Fire");
    c->StartSequence(c->Fire(), "Fire");  // two presses without a release: two chains
    EXPECT_EQ(c->shots, 2);
    // Both waits end in the 19th frame, and each chain fires once more: 2 + 2 = 4 shots. The old
    // sequences have ended, so two are running and not four.
    f.Frames(19);  // first frame past 0.3 s
    EXPECT_EQ(c->shots, 4);
    EXPECT_EQ(c->RunningSequenceCount(), 2u);
    c->StopAllSequences();  // one release stops both
    f.Frames(60);
    EXPECT_EQ(c->shots, 4);

    c->StartSequence(c->StopSelfThenWait());
    f.Frames(30);
    // One more shot, from 4 to 5: the count before the wait happens, the one after it does not.
    EXPECT_EQ(c->shots, 5);
    EXPECT_EQ(c->RunningSequenceCount(), 0u);
}

class Pacer : public Component {
    MS_COMPONENT(Pacer, Component)
public:
    static void Bind(TypeBuilder<Pacer>&) {}
    Sequence Run() {
        co_await NextFrame();
        frames.push_back(Time::frameCount());
        // The condition reads the component's current flag, so a change made between two frames is
        // seen in the next one.
        co_await Until([this] { return go; });
        frames.push_back(Time::frameCount());
    }
    bool go = false;
    std::vector<std::int64_t> frames;
};

TEST(Sequences, NextFrameAndConditionWaits) {
    RegisterComponent<Pacer>();
    EngineFixture f;
    auto* p = f.Make<Pacer>("p");
    p->StartSequence(p->Run());
    f.Frames(5);
    p->go = true;
    f.Frames(1);
    // Started before the first frame, the sequence resumes in frame 1. The flag is set after frame
    // 5, so the condition is met in frame 6.
    EXPECT_EQ(p->frames, (std::vector<std::int64_t>{1, 6}));
}

TEST(MissingReferences, StopTheOneCallAndAreLoggedOnce) {
    EngineFixture f;
    auto* r = f.Make<test::Recorder>("r");
    f.Frames(1);
    // Both calls fall due in the same frame, UseTarget first; its exception must not keep the ping
    // from running.
    r->Invoke("UseTarget", 0.1f);
    r->Invoke("Ping", 0.1f);
    const std::size_t mark = Log::LineCount();
    Journal().clear();
    f.Frames(10);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"r.UseTarget before", "r.Ping"}));
    const auto lines = Log::LinesSince(mark);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "MissingReferenceException in Recorder.UseTarget on 'r': the reference to a GameObject is empty");

    // A reference to a removed object is missing too.
    GameObject* other = f.scene().CreateObject("other");
    r->target = other;
    Destroy(other);
    // The object is removed at the end of this frame; from then on the reference reads as null.
    f.Frames(1);
    EXPECT_TRUE(r->target.IsNull());
    // Called directly, the operation lets the exception reach its caller; called through Invoke,
    // it ended as a log line.
    EXPECT_THROW(r->UseTarget(), MissingReferenceError);
}

// Throws in every hook; the components after it still run.
class Faulty : public Component {
    MS_COMPONENT(Faulty, Component)
public:
    static void Bind(TypeBuilder<Faulty>&) {}
    // The reference is never set, so following it throws in each frame.
    void Update() override { missing->transform(); }
    Ref<GameObject> missing;
};

TEST(MissingReferences, AFailingHookDoesNotStopTheFrame) {
    RegisterComponent<Faulty>();
    EngineFixture f;
    // Made before "good", so the failure comes ahead of the ticker that must still be updated.
    f.Make<Faulty>("bad");
    auto* t = f.Make<test::Ticker>("good");
    const std::size_t mark = Log::LineCount();
    f.Frames(3);
    EXPECT_EQ(t->updates, 3);
    // Failing every frame, it is logged once and then counted.
    const std::string failure =
        "MissingReferenceException in Faulty.Update on 'bad': the reference to a GameObject is empty";
    // Changing the scene reports the pending counts: three frames failed, so one line is written
    // in full and two are counted.
    f.engine.NewScene("Next");
    EXPECT_EQ(Log::LinesSince(mark), (std::vector<std::string>{failure, failure + " (repeated 2 more times)"}));
}

}  // namespace
}  // namespace ms

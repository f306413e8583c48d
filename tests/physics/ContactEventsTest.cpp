/*
 * Pins down the life cycle of contact events: a pair enters once, stays for each step it keeps
 * touching and exits once. The tests build a small scene, step the world and read the events of
 * the latest step, usually filtered to one pair through EventsFor or reduced to a single phase by
 * PhaseOf. Changes made between steps, such as disabling, removing, resizing or switching to a
 * trigger, show up as events in the next step. Other tests cover which kinds of colliders report
 * at all, whose owner an event carries, and the order of the event list.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "PhysicsTestUtil.h"

namespace ms {
namespace {

using test::AddBall;
using test::AddFloor;
using test::AddStaticBox;
using test::EventsFor;
using test::Steps;
using test::Tag;

// The phase of the single event for a pair in the last step, or none; fails on duplicates.
std::optional<ContactPhase> PhaseOf(const PhysicsWorld& w, ColliderId x, ColliderId y) {
    const auto events = EventsFor(w, x, y);
    // EXPECT and not ASSERT, because a googletest ASSERT returns without a value and cannot be
    // used in a function that returns one.
    EXPECT_LE(events.size(), 1u) << "a pair must be reported at most once per step";
    if (events.empty()) return std::nullopt;
    return events.front().phase;
}

TEST(PhysicsContacts, EnterOnceThenStayEachStepThenExitOnSeparation) {
    PhysicsWorld w;
    const ColliderId floor = AddFloor(w, Tag(1));
    const auto ball = AddBall(w, {0, 1.0f, 0}, 0.5f, Tag(2));

    // The ball starts half a unit above the floor, so the first steps have no event. Stays and
    // steps are counted apart from the moment of contact and must match at the end, which proves
    // there was no gap.
    int enters = 0, staysAfterEnter = 0, stepsAfterEnter = 0;
    for (int i = 0; i < 100; ++i) {
        w.Step(0.02f);
        const auto phase = PhaseOf(w, floor, ball.collider);
        if (enters > 0) {
            ++stepsAfterEnter;
            // Aborts here because the next line reads the value, which would be undefined for an
            // empty optional.
            ASSERT_TRUE(phase.has_value()) << "resting contact dropped at step " << i;
            EXPECT_EQ(*phase, ContactPhase::Stay);
            staysAfterEnter += phase == ContactPhase::Stay;
        } else if (phase) {
            EXPECT_EQ(*phase, ContactPhase::Enter);
            ++enters;
        }
    }
    EXPECT_EQ(enters, 1);
    // Falling half a unit takes about 16 steps, so over 80 of the 100 should be resting contact.
    EXPECT_GT(stepsAfterEnter, 50);
    EXPECT_EQ(staysAfterEnter, stepsAfterEnter);

    // Placing the ball elsewhere reports nothing by itself; the next step notices the separation,
    // and the one after that has nothing left to say.
    w.SetBodyPose(ball.body, {{0, 5, 0}, Quat::Identity()});
    w.Step(0.02f);
    EXPECT_EQ(PhaseOf(w, floor, ball.collider), ContactPhase::Exit);
    w.Step(0.02f);
    EXPECT_EQ(PhaseOf(w, floor, ball.collider), std::nullopt);
}

TEST(PhysicsContacts, SolidEventCarriesOwnersPointNormalAndImpactVelocity) {
    PhysicsWorld w;
    const ColliderId floor = AddFloor(w, Tag(1));
    // Measured from the ball's underside, hence the extra 0.5 in its starting height. The impact
    // speed is sqrt(2 * 9.81 * 2), about 6.26. The event must carry the speed from before the
    // floor stops the ball, or the last check would read close to zero.
    const float dropHeight = 2.0f;
    const auto ball = AddBall(w, {3, 0.5f + dropHeight, 0}, 0.5f, Tag(2));
    std::optional<ContactEvent> enter;
    // Stops at the first Enter, so that later events cannot overwrite the impact data.
    for (int i = 0; i < 100 && !enter; ++i) {
        w.Step(0.02f);
        for (const auto& e : EventsFor(w, floor, ball.collider)) {
            if (e.phase == ContactPhase::Enter) enter = e;
        }
    }
    ASSERT_TRUE(enter);
    EXPECT_FALSE(enter->trigger);
    // The floor was made first, so it is `a`; the normal points from the ball (b) to the floor (a).
    EXPECT_EQ(enter->a.collider, floor);
    EXPECT_EQ(enter->a.owner, Tag(1));
    // The floor is a collider without a body, so its body id is invalid.
    EXPECT_FALSE(enter->a.body.IsValid());
    EXPECT_EQ(enter->b.owner, Tag(2));
    EXPECT_EQ(enter->b.body, ball.body);
    EXPECT_NEAR(enter->normal.y, -1.0f, 1e-3f);
    // The ball drops at x = 3, so a point left at the origin would be caught.
    EXPECT_NEAR(enter->point.x, 3.0f, 0.05f);
    EXPECT_NEAR(enter->point.y, 0.0f, 0.05f);
    // Floor minus ball velocity: upwards, at about the free-fall impact speed.
    EXPECT_NEAR(enter->relativeVelocity.y, std::sqrt(2.0f * 9.81f * dropHeight), 0.3f);
}

// Four ways to end a touching pair without moving either side: switch off or remove the ball's
// collider or the floor's.
enum class Cut { DisableBall, RemoveBall, DisableFloor, RemoveFloor };

class PhysicsContactsCut : public ::testing::TestWithParam<Cut> {};

TEST_P(PhysicsContactsCut, OngoingPairExitsInTheNextStepAndNeverAgain) {
    PhysicsWorld w;
    const ColliderId floor = AddFloor(w, Tag(1));
    const auto ball = AddBall(w, {0, 0.5f, 0}, 0.5f, Tag(2));
    Steps(w, 5);
    // The pair must already be established, otherwise there would be nothing to exit.
    ASSERT_EQ(PhaseOf(w, floor, ball.collider), ContactPhase::Stay);

    switch (GetParam()) {
        case Cut::DisableBall: w.SetColliderEnabled(ball.collider, false); break;
        case Cut::RemoveBall: w.RemoveCollider(ball.collider); break;
        case Cut::DisableFloor: w.SetColliderEnabled(floor, false); break;
        case Cut::RemoveFloor: w.RemoveCollider(floor); break;
    }
    w.Step(0.02f);
    const auto events = EventsFor(w, floor, ball.collider);
    // Exactly one event: the cut must not add a Stay for the same step.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].phase, ContactPhase::Exit);
    EXPECT_FALSE(events[0].trigger);
    // The owners come along even when the collider is gone, so the component can be told.
    EXPECT_EQ(events[0].a.owner, Tag(1));
    EXPECT_EQ(events[0].b.owner, Tag(2));
    // The pair must be forgotten after its Exit, even though these lookups still use the id of a
    // removed collider.
    Steps(w, 3);
    EXPECT_TRUE(EventsFor(w, floor, ball.collider).empty());
}

INSTANTIATE_TEST_SUITE_P(Cuts, PhysicsContactsCut,
                         ::testing::Values(Cut::DisableBall, Cut::RemoveBall, Cut::DisableFloor, Cut::RemoveFloor),
                         [](const ::testing::TestParamInfo<Cut>& info) -> std::string {
                             // The returned text becomes part of the test's name, so it must be
                             // unique and made of letters, digits or underscores.
                             switch (info.param) {
                                 case Cut::DisableBall: return "DisableBall";
                                 case Cut::RemoveBall: return "RemoveBall";
                                 case Cut::DisableFloor: return "DisableFloor";
                                 case Cut::RemoveFloor: return "RemoveFloor";
                             }
                             return "Unknown";
                         });

TEST(PhysicsContacts, ReenabledColliderEntersAgain) {
    PhysicsWorld w;
    const ColliderId floor = AddFloor(w);
    const auto ball = AddBall(w, {0, 0.5f, 0}, 0.5f);
    Steps(w, 5);
    // No step runs between the two calls, yet the pair may not carry on as Stay. The next step
    // reports both halves, Exit before Enter.
    w.SetColliderEnabled(floor, false);
    w.SetColliderEnabled(floor, true);
    w.Step(0.02f);
    const auto events = EventsFor(w, floor, ball.collider);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].phase, ContactPhase::Exit);
    EXPECT_EQ(events[1].phase, ContactPhase::Enter);
}

TEST(PhysicsContacts, TriggerReportsTriggerEventsAndLetsBodiesThrough) {
    PhysicsWorld w;
    AddFloor(w);
    // The zone spans heights 2.5 to 3.5, and the ball starts clear of it at 6.
    const ColliderId zone = AddStaticBox(w, {0, 3, 0}, {4, 1, 4}, Tag(1), true);
    const auto ball = AddBall(w, {0, 6, 0}, 0.25f, Tag(2));
    std::string phases;
    for (int i = 0; i < 120; ++i) {
        w.Step(0.02f);
        for (const auto& e : EventsFor(w, zone, ball.collider)) {
            EXPECT_TRUE(e.trigger);
            const char c = e.phase == ContactPhase::Enter ? 'E' : e.phase == ContactPhase::Stay ? 's' : 'X';
            // Repeated phases collapse into one letter, so the result is EsX however many steps
            // the ball spends inside. A flicker such as leaving and entering again would lengthen
            // the string.
            if (phases.empty() || phases.back() != c) phases += c;
        }
    }
    EXPECT_EQ(phases, "EsX");
    EXPECT_LT(w.BodyPose(ball.body).position.y, 1.0f) << "a trigger must not stop the ball";
}

// Which kinds of pairs report, as in the usual component engines.
struct PairCase {
    const char* name;
    int kindA;  // 0 static, 1 kinematic body, 2 dynamic body
    bool triggerA;
    int kindB;
    bool triggerB;
    bool reports;
};

class PhysicsContactRules : public ::testing::TestWithParam<PairCase> {};

// Kind 0 has no body, so the collider's own pose places it in the world. For the other kinds the
// body takes the position and the collider stays at the body's origin; setting both would apply
// the offset twice.
ColliderId AddOfKind(PhysicsWorld& w, int kind, bool trigger, const Vec3& at) {
    ColliderDesc c;
    c.shape = BoxShape{Vec3{}, {1, 1, 1}};
    c.trigger = trigger;
    if (kind == 0) {
        c.pose.position = at;
    } else {
        BodyDesc b;
        b.position = at;
        b.kinematic = kind == 1;
        // Without gravity the overlap does not depend on falling.
        b.useGravity = false;
        c.body = w.AddBody(b);
    }
    return w.AddCollider(c);
}

TEST_P(PhysicsContactRules, OverlappingPairReportsOnlyWhenAllowed) {
    const PairCase& pc = GetParam();
    PhysicsWorld w;
    const ColliderId a = AddOfKind(w, pc.kindA, pc.triggerA, {0, 0, 0});
    // Unit boxes 0.9 apart overlap by 0.1, so a silent pair is silent by rule and not because it
    // misses.
    const ColliderId b = AddOfKind(w, pc.kindB, pc.triggerB, {0.9f, 0, 0});
    w.Step(0.02f);
    const auto events = EventsFor(w, a, b);
    if (!pc.reports) {
        EXPECT_TRUE(events.empty());
        return;
    }
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].phase, ContactPhase::Enter);
    // One trigger is enough to make the whole pair a trigger pair.
    EXPECT_EQ(events[0].trigger, pc.triggerA || pc.triggerB);
}

// The table amounts to two rules. Two solid colliders report only if at least one is on a dynamic
// body. A pair with a trigger reports if at least one side has a body, and a kinematic one will
// do, so a static trigger against a static collider stays silent.
INSTANTIATE_TEST_SUITE_P(
    Rules, PhysicsContactRules,
    ::testing::Values(PairCase{"StaticVsStatic", 0, false, 0, false, false},
                      PairCase{"StaticTriggerVsStatic", 0, true, 0, false, false},
                      PairCase{"KinematicVsStatic", 1, false, 0, false, false},
                      PairCase{"KinematicVsKinematic", 1, false, 1, false, false},
                      PairCase{"KinematicTriggerVsStatic", 1, true, 0, false, true},
                      PairCase{"StaticTriggerVsKinematic", 0, true, 1, false, true},
                      PairCase{"DynamicVsStatic", 2, false, 0, false, true},
                      PairCase{"DynamicVsKinematic", 2, false, 1, false, true},
                      PairCase{"TriggerVsTriggerOnBodies", 2, true, 1, true, true}),
    [](const ::testing::TestParamInfo<PairCase>& info) { return std::string(info.param.name); });

TEST(PhysicsContacts, SwitchingTriggerEndsOneKindAndStartsTheOther) {
    PhysicsWorld w;
    const ColliderId floor = AddFloor(w);
    const auto ball = AddBall(w, {0, 0.5f, 0}, 0.5f);
    // Once the floor is a trigger it no longer holds the ball up. Without gravity the ball stays
    // where it touches, so the events come from the switch alone.
    w.SetUseGravity(ball.body, false);
    Steps(w, 3);
    w.SetColliderTrigger(floor, true);
    w.Step(0.02f);
    // The solid contact and the trigger contact count as separate kinds, so the switch shows as
    // the end of one followed by the start of the other.
    const auto events = EventsFor(w, floor, ball.collider);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].phase, ContactPhase::Exit);
    EXPECT_FALSE(events[0].trigger);
    EXPECT_EQ(events[1].phase, ContactPhase::Enter);
    EXPECT_TRUE(events[1].trigger);
}

TEST(PhysicsContacts, ResizingKeepsTheContactGoing) {
    PhysicsWorld w;
    const ColliderId floor = AddFloor(w);
    const auto ball = AddBall(w, {0, 0.5f, 0}, 0.5f);
    Steps(w, 5);
    // Replacing the shape of a live collider must keep the pair going; dropping and adding it
    // again would show as Exit and Enter.
    ASSERT_TRUE(w.SetColliderShape(floor, BoxShape{Vec3{}, {50, 1, 50}}));
    w.Step(0.02f);
    EXPECT_EQ(PhaseOf(w, floor, ball.collider), ContactPhase::Stay);
    // Growing the ball into the floor still touches; an invalid size is refused and logged.
    EXPECT_FALSE(w.SetColliderShape(ball.collider, SphereShape{Vec3{}, -1.0f}));
    // The refused size leaves the collider usable. With its centre near 0.5, a radius of 0.6 sinks
    // the ball about 0.1 into the floor.
    ASSERT_TRUE(w.SetColliderShape(ball.collider, SphereShape{Vec3{}, 0.6f}));
    w.Step(0.02f);
    EXPECT_EQ(PhaseOf(w, floor, ball.collider), ContactPhase::Stay);
}

TEST(PhysicsContacts, ChildColliderReportsItsOwnOwnerAndItsBody) {
    PhysicsWorld w;
    BodyDesc bd;
    bd.position = {0, 5, 0};
    bd.owner = Tag(10);
    bd.useGravity = false;
    const BodyId body = w.AddBody(bd);
    ColliderDesc hull;
    hull.shape = SphereShape{Vec3{}, 0.5f};
    hull.body = body;
    hull.owner = Tag(11);
    const ColliderId hullId = w.AddCollider(hull);
    ColliderDesc arm;
    arm.shape = BoxShape{Vec3{}, {0.5f, 0.5f, 0.5f}};
    arm.body = body;
    arm.owner = Tag(12);
    // Relative to the body at height 5, so the arm sits at x = 3 with its underside at 4.75. The
    // hull stays 3 units away with nothing near it.
    arm.pose.position = {3, 0, 0};
    const ColliderId armId = w.AddCollider(arm);
    // A zone around the arm only, and a solid post just under the arm.
    const ColliderId zone = AddStaticBox(w, {3, 5, 0}, {1, 1, 1}, Tag(20), true);
    // The post's top is at 4.5, a quarter unit below the arm. The arm starts inside the zone and
    // soon lands on the post.
    const ColliderId post = AddStaticBox(w, {3, 4.0f, 0}, {0.5f, 1, 0.5f}, Tag(21));

    w.SetUseGravity(body, true);
    bool sawTrigger = false, sawSolid = false;
    for (int i = 0; i < 30; ++i) {
        w.Step(0.02f);
        for (const ContactEvent& e : w.Contacts()) {
            // The hull touches nothing, so its appearance in an event would mean that the contact
            // was credited to the wrong child of the body.
            EXPECT_NE(e.a.collider, hullId);
            EXPECT_NE(e.b.collider, hullId);
            // The arm may be on either side of the event, so its side is picked by id.
            const ColliderRef& mine = e.a.collider == armId ? e.a : e.b;
            EXPECT_EQ(mine.collider, armId);
            EXPECT_EQ(mine.owner, Tag(12));
            EXPECT_EQ(mine.body, body);
            // The event names the arm's owner, while the body's owner is reached through the body
            // id; the two tags differ so that a mix-up shows.
            EXPECT_EQ(w.BodyOwner(mine.body), Tag(10));
            sawTrigger |= e.trigger && (e.a.collider == zone || e.b.collider == zone);
            sawSolid |= !e.trigger && (e.a.collider == post || e.b.collider == post);
        }
    }
    EXPECT_TRUE(sawTrigger);
    EXPECT_TRUE(sawSolid);
}

TEST(PhysicsContacts, EventsAreSortedAndRepeatAcrossRuns) {
    const auto run = [] {
        PhysicsWorld w;
        AddFloor(w);
        std::vector<ColliderId> balls;
        for (int i = 0; i < 12; ++i) {
            // The balls start 1.1 apart vertically with a diameter of 1 and are shifted sideways,
            // so the column collapses and many pairs start and end.
            balls.push_back(AddBall(w, {0.3f * float(i % 3), 0.6f + 1.1f * float(i), 0.2f * float(i % 2)}, 0.5f).collider);
        }
        std::vector<std::string> log;
        for (int s = 0; s < 150; ++s) {
            w.Step(0.02f);
            const auto& events = w.Contacts();
            for (std::size_t i = 1; i < events.size(); ++i) {
                const auto& p = events[i - 1];
                const auto& q = events[i];
                // Sorted by the first id and then the second. Equality is allowed because one pair
                // can have two events in a step, an Exit and an Enter.
                EXPECT_TRUE(p.a.collider < q.a.collider || (p.a.collider == q.a.collider && p.b.collider <= q.b.collider));
            }
            for (const auto& e : events) {
                // Within an event the lower id comes first, so a pair has a single spelling
                // whichever side moved.
                EXPECT_LT(e.a.collider, e.b.collider);
                // Each entry holds the step, both ids, the phase and the point's x and y.
                // std::to_string writes six decimals, so the points are compared to that precision
                // and not bit by bit.
                log.push_back(std::to_string(s) + ":" + std::to_string(e.a.collider.value) + "-" +
                              std::to_string(e.b.collider.value) + ":" + std::to_string(int(e.phase)) + ":" +
                              std::to_string(e.point.x) + "," + std::to_string(e.point.y));
            }
        }
        return log;
    };
    const auto first = run();
    // Two empty logs would also be equal, so this makes sure there is something to compare.
    EXPECT_GT(first.size(), 100u);
    EXPECT_EQ(first, run());
}

}  // namespace
}  // namespace ms

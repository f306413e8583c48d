#include <gtest/gtest.h>

#include <cmath>

#include "NavTestScene.h"
#include "platform/navigation/NavCrowd.h"

namespace ms {
namespace {

constexpr float kDt = 1.0f / 60.0f;

class NavCrowdTest : public ::testing::Test {
protected:
    // Steps until the agent has no path or the time runs out; returns the seconds taken.
    float RunUntilArrived(AgentId id, float maxSeconds) {
        float t = 0;
        while (t < maxSeconds && crowd.HasPath(id)) {
            crowd.Update(kDt);
            t += kDt;
            EXPECT_FALSE(test::InsideBoxFootprint(crowd.Position(id), 0.3f))
                << "at " << crowd.Position(id).x << ", " << crowd.Position(id).z;
        }
        return t;
    }

    NavCrowd crowd{test::FloorMesh()};
};

TEST_F(NavCrowdTest, WalksAroundTheBoxToTheDestination) {
    const AgentId id = crowd.AddAgent({-12, 0, 0}, {});
    ASSERT_NE(id, kInvalidAgent);
    ASSERT_TRUE(crowd.IsOnMesh(id));
    ASSERT_TRUE(crowd.SetDestination(id, {12, 0, 0}));
    EXPECT_TRUE(crowd.HasPath(id));

    crowd.Update(kDt);
    crowd.Update(kDt);
    const float initial = crowd.RemainingDistance(id);
    EXPECT_GT(initial, 24.0f);  // the detour, not the straight line through the box
    const float t = RunUntilArrived(id, 30.0f);
    EXPECT_FALSE(crowd.HasPath(id)) << "still walking after " << t << " s";
    EXPECT_LT(Distance(crowd.Position(id), {12, 0, 0}), 0.1f);
    EXPECT_LE(crowd.RemainingDistance(id), 0.1f);
    EXPECT_EQ(crowd.Velocity(id), Vec3{});
    EXPECT_GT(t, initial / 3.5f);  // never faster than its top speed
}

// Followers of a fixed point (a waypoint route) ask for it every frame: the agent must walk there
// as one asked once does, stop there, and take up the next point asked for after that.
TEST_F(NavCrowdTest, PointAskedForEveryFrameIsWalkedToOnceAndTheNextIsTakenUp) {
    const AgentId once = crowd.AddAgent({-12, 0, 0}, {});
    ASSERT_TRUE(crowd.SetDestination(once, {12, 0, 0}));
    const float onceTime = RunUntilArrived(once, 30.0f);
    ASSERT_FALSE(crowd.HasPath(once));
    ASSERT_TRUE(crowd.RemoveAgent(once));

    const AgentId id = crowd.AddAgent({-12, 0, 0}, {});
    float t = 0;
    for (int frame = 0; frame < 1800; ++frame) {
        ASSERT_TRUE(crowd.SetDestination(id, {12, 0, 0}));
        crowd.Update(kDt);
        t += kDt;
        if (Distance(crowd.Position(id), {12, 0, 0}) < 0.1f && crowd.Velocity(id) == Vec3{}) break;
    }
    EXPECT_LT(Distance(crowd.Position(id), {12, 0, 0}), 0.1f);
    EXPECT_NEAR(t, onceTime, 0.5f);

    ASSERT_TRUE(crowd.SetDestination(id, {12, 0, 12}));
    EXPECT_TRUE(crowd.HasPath(id));
    RunUntilArrived(id, 30.0f);
    EXPECT_LT(Distance(crowd.Position(id), {12, 0, 12}), 0.1f);
}

// Far from the end the distance is not walked along the corridor on every read; it must still
// follow the path as the agent rounds the corners of the box.
TEST_F(NavCrowdTest, RemainingDistanceFollowsThePathAroundCorners) {
    const AgentId id = crowd.AddAgent({-12, 0, 3}, {});
    const Vec3 target{12, 0, -3};
    ASSERT_TRUE(crowd.SetDestination(id, target));
    int checked = 0;
    for (int frame = 0; frame < 600 && crowd.HasPath(id); ++frame) {
        crowd.Update(kDt);
        const Vec3 at = crowd.Position(id);
        const NavPath fresh = test::FloorMesh().FindPath(at, target);
        if (!fresh.complete || fresh.Length() < 3.0f) continue;
        EXPECT_NEAR(crowd.RemainingDistance(id), fresh.Length(), 0.25f) << "at " << at.x << ", " << at.z;
        ++checked;
    }
    EXPECT_GT(checked, 100);
}

// Steering runs slower than frames; in between, agents must still move smoothly every frame, and
// a new destination or a stop must act on the very next frame.
TEST_F(NavCrowdTest, MovesEveryFrameBetweenSteeringStepsAndReactsAtOnce) {
    const AgentId id = crowd.AddAgent({-12, 0, 12}, {});
    ASSERT_TRUE(crowd.SetDestination(id, {12, 0, 12}));
    crowd.Update(kDt);
    EXPECT_GT(crowd.Velocity(id).x, 0.0f) << "did not start on the first frame";
    for (int frame = 0; frame < 90; ++frame) {
        const Vec3 before = crowd.Position(id);
        crowd.Update(kDt);
        const float step = crowd.Position(id).x - before.x;
        EXPECT_GT(step, 0.0f) << "frame " << frame;
        // A steering step may add what the velocity changed over the interval: at most the
        // acceleration (8 m/s^2) times the interval squared.
        const float interval = NavCrowd::kSteerInterval;
        EXPECT_LE(step, 3.5f * kDt + 8.0f * interval * interval + 1e-3f) << "frame " << frame;
    }
    ASSERT_TRUE(crowd.SetStopped(id, true));
    const float speed = crowd.Velocity(id).Length();
    crowd.Update(kDt);
    EXPECT_LT(crowd.Velocity(id).Length(), speed) << "did not brake on the next frame";
}

TEST_F(NavCrowdTest, StopsWithinStoppingDistance) {
    for (const float stopping : {0.5f, 2.0f, 5.0f}) {
        AgentParams params;
        params.stoppingDistance = stopping;
        const AgentId id = crowd.AddAgent({-12, 0, 12}, params);
        const Vec3 target{12, 0, 12};
        ASSERT_TRUE(crowd.SetDestination(id, target));
        RunUntilArrived(id, 30.0f);
        const float gap = Distance(crowd.Position(id), target);
        EXPECT_FALSE(crowd.HasPath(id));
        EXPECT_LE(gap, stopping + 0.01f) << "stopping distance " << stopping;
        EXPECT_GE(gap, stopping - 0.3f) << "stopping distance " << stopping;  // braked, did not walk on
        // Stays there.
        const Vec3 rest = crowd.Position(id);
        for (int i = 0; i < 30; ++i) crowd.Update(kDt);
        EXPECT_LT(Distance(crowd.Position(id), rest), 1e-3f);
        crowd.RemoveAgent(id);
    }
}

TEST_F(NavCrowdTest, StoppedAgentHaltsAndResumes) {
    const AgentId id = crowd.AddAgent({-12, 0, -12}, {});
    ASSERT_TRUE(crowd.SetDestination(id, {12, 0, -12}));
    for (int i = 0; i < 60; ++i) crowd.Update(kDt);
    ASSERT_GT(crowd.Position(id).x, -10.0f);

    ASSERT_TRUE(crowd.SetStopped(id, true));
    for (int i = 0; i < 60; ++i) crowd.Update(kDt);  // brakes from 3.5 m/s at 8 m/s^2
    const Vec3 held = crowd.Position(id);
    for (int i = 0; i < 120; ++i) crowd.Update(kDt);
    EXPECT_LT(Distance(crowd.Position(id), held), 1e-3f);
    EXPECT_LT(crowd.Velocity(id).Length(), 1e-3f);
    EXPECT_TRUE(crowd.HasPath(id));
    EXPECT_TRUE(crowd.IsStopped(id));
    EXPECT_EQ(crowd.Destination(id).x, 12.0f);

    ASSERT_TRUE(crowd.SetStopped(id, false));
    RunUntilArrived(id, 30.0f);
    EXPECT_LT(Distance(crowd.Position(id), {12, 0, -12}), 0.1f);
}

TEST_F(NavCrowdTest, RefusesPointsOffTheMesh) {
    const AgentId id = crowd.AddAgent({-12, 0, 0}, {});
    EXPECT_FALSE(crowd.SetDestination(id, {60, 0, 0}));      // far past the floor
    EXPECT_FALSE(crowd.SetDestination(id, {-12, 20, 0}));    // high above it
    EXPECT_FALSE(crowd.SetDestination(id, {std::nanf(""), 0, 0}));
    EXPECT_FALSE(crowd.HasPath(id));
    EXPECT_FALSE(crowd.Warp(id, {60, 0, 0}));

    const AgentId lost = crowd.AddAgent({60, 0, 0}, {});
    ASSERT_NE(lost, kInvalidAgent);
    EXPECT_FALSE(crowd.IsOnMesh(lost));
    EXPECT_FALSE(crowd.SetDestination(lost, {12, 0, 0}));
    // Warping onto the mesh brings it back.
    ASSERT_TRUE(crowd.Warp(lost, {10, 0, 10}));
    EXPECT_TRUE(crowd.IsOnMesh(lost));
    EXPECT_TRUE(crowd.SetDestination(lost, {12, 0, 0}));
}

// The roof is an island: the agent walks to the closest reachable point and then settles.
TEST_F(NavCrowdTest, UnreachableDestinationEndsAtTheClosestPoint) {
    const AgentId id = crowd.AddAgent({-12, 0, 0}, {});
    ASSERT_TRUE(crowd.SetDestination(id, {0, 3, 0}));
    RunUntilArrived(id, 30.0f);
    EXPECT_FALSE(crowd.HasPath(id));
    const Vec3 p = crowd.Position(id);
    EXPECT_LT(std::abs(p.x) - test::kBoxHalf, 1.5f);  // beside the box wall it was heading for
    EXPECT_NEAR(p.y, 0.0f, 0.05f);
}

TEST_F(NavCrowdTest, WarpMovesAndDropsThePath) {
    const AgentId id = crowd.AddAgent({-12, 0, 0}, {});
    ASSERT_TRUE(crowd.SetDestination(id, {12, 0, 0}));
    for (int i = 0; i < 30; ++i) crowd.Update(kDt);
    ASSERT_TRUE(crowd.Warp(id, {10, 0, -10}));
    EXPECT_LT(Distance(crowd.Position(id), {10, 0, -10}), 0.05f);
    EXPECT_FALSE(crowd.HasPath(id));
    for (int i = 0; i < 30; ++i) crowd.Update(kDt);
    EXPECT_LT(Distance(crowd.Position(id), {10, 0, -10}), 0.05f);
}

TEST_F(NavCrowdTest, FacingTurnsTowardMotionAtTheAngularSpeed) {
    AgentParams params;
    params.angularSpeed = 90.0f;
    const AgentId id = crowd.AddAgent({-12, 0, 12}, params);
    ASSERT_TRUE(crowd.SetFacing(id, 270.0f));  // facing -X, walking +X: a half turn to make
    ASSERT_TRUE(crowd.SetDestination(id, {12, 0, 12}));
    float previous = crowd.Facing(id);
    for (int i = 0; i < 180; ++i) {
        crowd.Update(kDt);
        const float f = crowd.Facing(id);
        float step = std::abs(f - previous);
        step = std::min(step, 360.0f - step);
        EXPECT_LE(step, 90.0f * kDt + 1e-3f);
        previous = f;
    }
    EXPECT_NEAR(crowd.Facing(id), 90.0f, 1.0f);  // +X
}

TEST_F(NavCrowdTest, SameCallsGiveTheSameMotion) {
    auto run = [] {
        NavCrowd c(test::FloorMesh());
        std::vector<AgentId> ids;
        // Crossing paths, so avoidance between agents is part of what must repeat.
        ids.push_back(c.AddAgent({-12, 0, -1}, {}));
        ids.push_back(c.AddAgent({12, 0, 1}, {}));
        ids.push_back(c.AddAgent({0, 0, -12}, {}));
        c.SetDestination(ids[0], {12, 0, 1});
        c.SetDestination(ids[1], {-12, 0, -1});
        c.SetDestination(ids[2], {0, 0, 12});
        std::vector<float> trace;
        for (int i = 0; i < 300; ++i) {
            c.Update(kDt);
            for (const AgentId id : ids) {
                const Vec3 p = c.Position(id);
                trace.insert(trace.end(), {p.x, p.y, p.z, c.Facing(id)});
            }
        }
        return trace;
    };
    EXPECT_EQ(run(), run());
}

// Far apart, agents steer without looking for each other and sit out steps on straight stretches;
// once they come within reach of each other they must again keep apart.
TEST_F(NavCrowdTest, AgentsThatMeetAfterWalkingAloneKeepApart) {
    const Vec3 west{-15, 0, 10}, east{15, 0, 10};
    const AgentId a = crowd.AddAgent(west, {});
    const AgentId b = crowd.AddAgent(east, {});
    ASSERT_TRUE(crowd.SetDestination(a, east));
    ASSERT_TRUE(crowd.SetDestination(b, west));
    float closest = 1e9f;
    for (int frame = 0; frame < 900 && (crowd.HasPath(a) || crowd.HasPath(b)); ++frame) {
        crowd.Update(kDt);
        closest = std::min(closest, Distance(crowd.Position(a), crowd.Position(b)));
    }
    EXPECT_FALSE(crowd.HasPath(a));
    EXPECT_FALSE(crowd.HasPath(b));
    EXPECT_LT(Distance(crowd.Position(a), east), 0.1f);
    EXPECT_LT(Distance(crowd.Position(b), west), 0.1f);
    EXPECT_GT(closest, 0.8f);  // two radii of 0.5, give or take the crowd's pushing apart
}

TEST_F(NavCrowdTest, IdsAndCapacity) {
    AgentParams bad;
    bad.radius = 5.0f;  // above the crowd's largest radius
    EXPECT_EQ(crowd.AddAgent({0, 0, 10}, bad), kInvalidAgent);
    bad = {};
    bad.speed = -1;
    EXPECT_EQ(crowd.AddAgent({0, 0, 10}, bad), kInvalidAgent);

    std::vector<AgentId> ids;
    for (int i = 0; i < NavCrowd::kDefaultMaxAgents; ++i) {
        const AgentId id = crowd.AddAgent({-18.0f + static_cast<float>(i % 16) * 2.2f, 0, -18.0f + (i / 16) * 1.5f}, {});
        ASSERT_NE(id, kInvalidAgent) << "agent " << i;
        ids.push_back(id);
    }
    EXPECT_EQ(crowd.AddAgent({0, 0, 10}, {}), kInvalidAgent);
    EXPECT_EQ(crowd.AgentCount(), NavCrowd::kDefaultMaxAgents);

    // A removed id stays dead even once its slot holds a new agent.
    const AgentId gone = ids[5];
    ASSERT_TRUE(crowd.RemoveAgent(gone));
    const AgentId fresh = crowd.AddAgent({0, 0, 10}, {});
    ASSERT_NE(fresh, kInvalidAgent);
    EXPECT_NE(fresh, gone);
    EXPECT_FALSE(crowd.Contains(gone));
    EXPECT_FALSE(crowd.RemoveAgent(gone));
    EXPECT_FALSE(crowd.SetDestination(gone, {12, 0, 0}));
    EXPECT_FALSE(crowd.SetSpeed(gone, 1.0f));
    EXPECT_TRUE(crowd.SetSpeed(fresh, 1.0f));
    EXPECT_FALSE(crowd.SetSpeed(fresh, -1.0f));
    EXPECT_EQ(crowd.Params(fresh).speed, 1.0f);
}

TEST_F(NavCrowdTest, SpeedChangeTakesEffect) {
    const AgentId id = crowd.AddAgent({-12, 0, 12}, {});
    ASSERT_TRUE(crowd.SetDestination(id, {12, 0, 12}));
    ASSERT_TRUE(crowd.SetSpeed(id, 1.0f));
    for (int i = 0; i < 120; ++i) crowd.Update(kDt);
    EXPECT_NEAR(crowd.Velocity(id).Length(), 1.0f, 0.05f);
}

}  // namespace
}  // namespace ms

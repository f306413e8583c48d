#include <gtest/gtest.h>

#include <vector>

#include "CaseName.h"
#include "PeopleWorld.h"

namespace ms::peopletest {
namespace {

int IndexOf(const Civilian& c, const Transform* waypoint) {
    for (std::size_t i = 0; i < c.ai->points.size(); ++i) {
        if (c.ai->points[i].Get() == waypoint) return static_cast<int>(i);
    }
    return -1;
}

// A square route of 4 waypoints 8 units apart, started at waypoint 2: the walk visits 2, 3, 0, 1, 2
// through the waypoints' triggers.
TEST(Civilians, WalkTheRouteInChildOrderFromTheStartingPointAndLoop) {
    PeopleWorld w;
    GameObject* route = w.AddRoute("Route", {{-4, 0, -4}, {4, 0, -4}, {4, 0, 4}, {-4, 0, 4}});
    Civilian c = w.AddCivilian({4, 0, 0}, route, 2);
    c.agent->speed = 4.0f;
    w.run.Frames(1);
    ASSERT_EQ(c.ai->points.size(), 4u);
    EXPECT_EQ(c.ai->points[3].Get(), route->transform().GetChild(3));

    std::vector<int> visited = {IndexOf(c, c.ai->target.Get())};
    EXPECT_EQ(c.ai->counter, 2);
    while (visited.size() < 6) {
        const int now = c.ai->counter;
        ASSERT_TRUE(w.run.RunUntil(6.0, [&] { return c.ai->counter != now; })) << "stuck before waypoint " << now;
        visited.push_back(IndexOf(c, c.ai->target.Get()));
        EXPECT_EQ(visited.back(), c.ai->counter);
    }
    EXPECT_EQ(visited, (std::vector<int>{2, 3, 0, 1, 2, 3}));
}

// Any waypoint touched moves the route on, even one that was not being walked to.
TEST(Civilians, AnyWaypointAdvancesTheRoute) {
    PeopleWorld w;
    GameObject* route = w.AddRoute("Route", {{-20, 0, -20}, {20, 0, -20}, {20, 0, 20}});
    Civilian c = w.AddCivilian({0, 0, 0}, route, 2);
    w.run.Frames(1);
    GameObject* first = &route->transform().GetChild(0)->gameObject();
    c.ai->OnTriggerEnter(PeopleWorld::ContactWith(first));  // from 2: wraps to 0
    EXPECT_EQ(c.ai->counter, 0);
    c.ai->OnTriggerEnter(PeopleWorld::ContactWith(w.Visitor("Untagged")));
    EXPECT_EQ(c.ai->counter, 0);
    c.ai->OnTriggerEnter(PeopleWorld::ContactWith(first));
    EXPECT_EQ(c.ai->counter, 1);
    EXPECT_EQ(c.ai->target.Get(), route->transform().GetChild(1));
}

struct RunState {
    double at;  // seconds after the first hit
    bool stopped, running;
    float speed;
};

void ExpectTimeline(PeopleWorld& w, const Civilian& c, double start, const std::vector<RunState>& states) {
    for (const RunState& s : states) {
        w.run.RunFor(start + s.at - Time::time());
        SCOPED_TRACE(testing::Message() << "at " << s.at << " s");
        EXPECT_EQ(c.agent->isStopped, s.stopped);
        EXPECT_EQ(c.animator->GetBool("isRun"), s.running);
        EXPECT_FLOAT_EQ(c.agent->speed, s.speed);
    }
}

// A hit stops the civilian for 0.8 s, then it runs at 6; 6 s after the hit it walks at 2. A second
// hit 3 s after the first stops it again; the first hit's end still comes at 6 s, the second's at 9.
TEST(Civilians, ASecondHitStopsAgainAndBothRunsEndOnTheirOwnTime) {
    PeopleWorld w;
    GameObject* route = w.AddRoute("Route", {{-20, 0, -20}, {20, 0, -20}, {20, 0, 20}, {-20, 0, 20}});
    Civilian c = w.AddCivilian({0, 0, -20}, route, 1);
    w.run.Frames(1);
    const double start = Time::time();
    c.ai->GetDamage();
    ExpectTimeline(w, c, start, {{0.0, true, true, 1.5f}, {0.75, true, true, 1.5f}, {0.85, false, true, 6.0f},
                                 {2.95, false, true, 6.0f}});
    c.ai->GetDamage();
    ExpectTimeline(w, c, start, {{3.05, true, true, 6.0f}, {3.75, true, true, 6.0f}, {3.85, false, true, 6.0f},
                                 {5.95, false, true, 6.0f}, {6.05, false, false, 2.0f}});
    c.agent->speed = 4.0f;  // shows the second hit's end
    ExpectTimeline(w, c, start, {{8.95, false, false, 4.0f}, {9.05, false, false, 2.0f}});
}

// A stomp whose sphere holds two colliders of one civilian hits it twice in one frame: it runs just
// as after one hit.
TEST(Civilians, TwoHitsInOneFrameRunAsOne) {
    PeopleWorld w;
    GameObject* route = w.AddRoute("Route", {{-20, 0, -20}, {20, 0, -20}, {20, 0, 20}, {-20, 0, 20}});
    Civilian c = w.AddCivilian({0, 0, -20}, route, 1);
    w.run.Frames(1);
    const double start = Time::time();
    c.ai->GetDamage();
    c.ai->GetDamage();
    ExpectTimeline(w, c, start, {{0.75, true, true, 1.5f}, {0.85, false, true, 6.0f}, {5.95, false, true, 6.0f},
                                 {6.05, false, false, 2.0f}});
    EXPECT_FALSE(c.ai->isDead);
}

// With health 0 the first hit kills: body gone, stopped, "Dead" once, removed 2.5 s after that hit
// however often it is hit meanwhile.
TEST(Civilians, DiesOnceWhenHealthIsZero) {
    PeopleWorld w;
    GameObject* route = w.AddRoute("Route", {{-20, 0, -20}, {20, 0, -20}, {20, 0, 20}, {-20, 0, 20}});
    Civilian c = w.AddCivilian({0, 0, -20}, route, 1);
    c.ai->health = 0.0f;
    w.run.Frames(1);
    c.ai->GetDamage();
    w.run.Frames(1);
    EXPECT_TRUE(c.ai->isDead);
    EXPECT_TRUE(c.agent->isStopped);
    EXPECT_EQ(c.object->GetComponent<Rigidbody>(), nullptr);
    EXPECT_FALSE(c.animator->GetBool("isRun"));
    w.run.RunFor(1.0);
    c.ai->GetDamage();
    EXPECT_EQ(c.animator->TriggerCount("Dead"), 1);
    EXPECT_EQ(w.run.ui->currentPoints, 0);
    w.run.RunFor(1.4);
    EXPECT_EQ(w.run.Live("Civilian").size(), 1u);
    w.run.RunFor(0.2);
    EXPECT_TRUE(w.run.Live("Civilian").empty());
}

}  // namespace
}  // namespace ms::peopletest

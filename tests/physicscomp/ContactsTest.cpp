#include "CaseName.h"
#include "PhysicsCompFixture.h"

namespace ms::test {
namespace {

using ::testing::ElementsAre;

class Contacts : public PhysicsFixture {};

TEST_F(Contacts, EnterOnceThenStayEveryStepEachSideNamingTheOther) {
    GameObject* floor = Floor();
    Add<ContactLog>(floor);
    GameObject* ball = Ball("Ball", {0, 0.55f, 0});
    Steps(20);

    const ContactLog& b = LogOf(ball);
    const ContactLog& f = LogOf(floor);
    ASSERT_EQ(b.Count("CollisionEnter"), 1);
    ASSERT_EQ(f.Count("CollisionEnter"), 1);
    const Seen& ballSaw = *b.First("CollisionEnter");
    EXPECT_EQ(ballSaw.other, "Floor");
    EXPECT_EQ(ballSaw.hitObject, "Floor");
    EXPECT_EQ(ballSaw.collider, floor->GetComponent<BoxCollider>());
    EXPECT_GT(ballSaw.normal.y, 0.9f);  // each side's normal points at itself
    const Seen& floorSaw = *f.First("CollisionEnter");
    EXPECT_EQ(floorSaw.other, "Ball");
    EXPECT_EQ(floorSaw.hitObject, "Ball");
    EXPECT_EQ(floorSaw.collider, ball->GetComponent<SphereCollider>());
    EXPECT_LT(floorSaw.normal.y, -0.9f);

    const int stays = b.Count("CollisionStay");
    Steps(5);
    EXPECT_EQ(b.Count("CollisionStay"), stays + 5);
    EXPECT_EQ(b.Count("CollisionExit"), 0);
    EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.05f);  // the Transform follows the body
}

enum class Ending { Separate, DisableCollider, DestroyCollider, DeactivateObject, DestroyObject };

struct EndingCase {
    const char* name;
    Ending ending;
    bool ballHearsExit;  // the ball's own log is still live
    const char* floorSees;
};

class ContactEndings : public PhysicsFixture, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(ContactEndings, TheFloorGetsOneExitAndNoMoreStays) {
    GameObject* floor = Floor();
    Add<ContactLog>(floor);
    GameObject* ball = Ball("Ball", {0, 0.55f, 0});
    Steps(10);
    ASSERT_EQ(LogOf(floor).Count("CollisionEnter"), 1);
    const ContactLog* ballLog = &LogOf(ball);
    const int ballExitsBefore = ballLog->Count("CollisionExit");

    switch (GetParam().ending) {
        case Ending::Separate: ball->transform().SetPosition({0, 5, 0}); break;
        case Ending::DisableCollider: ball->GetComponent<SphereCollider>()->SetEnabled(false); break;
        case Ending::DestroyCollider: Destroy(ball->GetComponent<SphereCollider>()); break;
        case Ending::DeactivateObject: ball->SetActive(false); break;
        case Ending::DestroyObject: Destroy(ball); break;
    }
    Steps(4);

    const ContactLog& f = LogOf(floor);
    EXPECT_EQ(f.Count("CollisionExit"), 1);
    EXPECT_EQ(f.seen.back().hook, "CollisionExit");
    EXPECT_EQ(f.seen.back().other, GetParam().floorSees);
    if (GetParam().ending != Ending::DestroyObject) {
        EXPECT_EQ(ballLog->Count("CollisionExit") - ballExitsBefore, GetParam().ballHearsExit ? 1 : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Endings, ContactEndings,
    ::testing::Values(EndingCase{"Separate", Ending::Separate, true, "Ball"},
                      EndingCase{"DisableCollider", Ending::DisableCollider, true, "Ball"},
                      EndingCase{"DestroyCollider", Ending::DestroyCollider, true, "Ball"},
                      EndingCase{"DeactivateObject", Ending::DeactivateObject, false, "Ball"},
                      EndingCase{"DestroyObject", Ending::DestroyObject, false, "<gone>"}),
    test::CaseName());

TEST_F(Contacts, ChildCollidersReportToTheBodyOwner) {
    GameObject* floor = Floor();
    Add<ContactLog>(floor);
    GameObject* tank = Make("Tank", {0, 1.2f, 0});
    Add<Rigidbody>(tank);
    Add<ContactLog>(tank);
    GameObject* hull = Make("Hull", {0, 0.7f, 0}, tank);
    Add<BoxCollider>(hull)->size = {1, 0.4f, 1};
    Add<ContactLog>(hull);
    GameObject* sensor = Make("Sensor", {0, 1.2f, 2}, tank);
    auto* sensorShape = Add<SphereCollider>(sensor);
    sensorShape->radius = 0.3f;
    sensorShape->isTrigger = true;
    Add<ContactLog>(sensor);
    GameObject* post = Make("Post", {0, 1.5f, 2});
    Add<BoxCollider>(post)->size = {0.2f, 3, 0.2f};
    Add<ContactLog>(post);
    Steps(40);

    ASSERT_EQ(hull->GetComponent<BoxCollider>()->attachedRigidbody(), tank->GetComponent<Rigidbody>());
    EXPECT_NEAR(tank->transform().position().y, 0.7f, 0.05f);  // landed on the hull's bottom face
    // The solid child's contact goes to the body's object, naming the child as the collider hit.
    EXPECT_THAT(LogOf(tank).Changes(), ElementsAre("TriggerEnter Post", "CollisionEnter Floor"));
    EXPECT_TRUE(LogOf(hull).seen.empty());
    const Seen& floorSaw = *LogOf(floor).First("CollisionEnter");
    EXPECT_EQ(floorSaw.other, "Hull");
    EXPECT_EQ(floorSaw.hitObject, "Tank");
    // A trigger also tells its own object.
    EXPECT_THAT(LogOf(sensor).Changes(), ElementsAre("TriggerEnter Post"));
    const Seen& postSaw = *LogOf(post).First("TriggerEnter");
    EXPECT_EQ(postSaw.other, "Sensor");
    EXPECT_EQ(postSaw.hitObject, "Tank");
}

TEST_F(Contacts, BallFallsThroughATriggerAndLandsOnSolidGround) {
    Floor();
    GameObject* zone = Make("Zone", {0, 2, 0});
    auto* box = Add<BoxCollider>(zone);
    box->size = {4, 1, 4};
    box->isTrigger = true;
    Add<ContactLog>(zone);
    GameObject* ball = Ball("Ball", {0, 4, 0});
    Steps(80);

    EXPECT_THAT(LogOf(ball).Changes(), ElementsAre("TriggerEnter Zone", "TriggerExit Zone", "CollisionEnter Floor"));
    EXPECT_THAT(LogOf(zone).Changes(), ElementsAre("TriggerEnter Ball", "TriggerExit Ball"));
    EXPECT_GT(LogOf(zone).Count("TriggerStay"), 0);
    EXPECT_EQ(LogOf(zone).Count("CollisionEnter"), 0);
    EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.05f);
}

// Removes an object from inside a contact hook, at once: the rest of the dispatch must cope with
// objects and components that no longer exist.
class Remover : public Component {
    MS_COMPONENT(Remover, Component)
public:
    static void Bind(TypeBuilder<Remover>&) {}
    void OnCollisionEnter(const Contact& c) override {
        GameObject* victim = removeSelf ? &gameObject() : c.gameObject.Get();
        if (!victim || victim->name() == spare) return;
        Scene* s = victim->scene();
        s->Destroy(victim);
        s->FlushRemovals();
    }
    bool removeSelf = false;
    std::string spare;
};

TEST_F(Contacts, AnObjectRemovedDuringTheDispatchIsSkipped) {
    RegisterComponent<Remover>();
    GameObject* floor = Floor();
    Add<Remover>(floor)->spare = "C";  // removes each other ball that lands, before the log below hears
    Add<ContactLog>(floor);            // still runs, with the removed ball reading as gone
    const ObjectId a = Ball("A", {-2, 0.55f, 0})->Id();
    const ObjectId b = Ball("B", {2, 0.55f, 0})->Id();
    // C removes itself on landing; the log after its remover must not be reached.
    GameObject* c = Ball("C", {0, 0.55f, 3});
    Add<Remover>(c)->removeSelf = true;
    Add<ContactLog>(c);
    const ObjectId cId = c->Id();
    Steps(10);

    EXPECT_EQ(Object::Find(a), nullptr);
    EXPECT_EQ(Object::Find(b), nullptr);
    EXPECT_EQ(Object::Find(cId), nullptr);
    // The removed colliders' exits go out one step later, with no one left on their side.
    EXPECT_THAT(LogOf(floor).Changes(),
                ElementsAre("CollisionEnter <gone>", "CollisionEnter <gone>", "CollisionEnter C",
                            "CollisionExit <gone>", "CollisionExit <gone>", "CollisionExit <gone>"));
}

TEST_F(Contacts, SceneSwitchDropsTheOldWorld) {
    Floor();
    GameObject* ball = Ball("Ball", {0, 0.55f, 0});
    Steps(10);
    ASSERT_EQ(LogOf(ball).Count("CollisionEnter"), 1);
    ASSERT_NE(physics.SceneFor(scene), nullptr);

    scene = &engine.NewScene("next");
    EXPECT_NE(physics.SceneFor(scene), nullptr);
    GameObject* other = Ball("Other", {0, 3, 0});
    Steps(10);
    EXPECT_LT(other->transform().position().y, 3.0f);  // the new scene has a world of its own
    EXPECT_TRUE(LogOf(other).seen.empty());            // and none of the old scene's floor
}

}  // namespace
}  // namespace ms::test

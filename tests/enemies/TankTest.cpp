/*
 * Puts a tank with a full tree of meshes into the shooter world and checks how it aims, fires,
 * takes damage and dies. TankWorld builds on the robot fixture, whose constructor has already run
 * the level to its start; AddTank must come before any use of tank or LayoutMeshes. The tests
 * place the player relative to the tank, advance the run, then count live objects by name and read
 * health, score and materials.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CaseName.h"
#include "RobotShooterFixture.h"
#include "combat/HitRouting.h"
#include "enemies/EnemyTank.h"
#include "platform/core/Bind.h"
#include "platform/view/MeshRenderer.h"

namespace ms::enemytest {
namespace {

// A tank at (40, 0, -30) with the template's child layout: hull, a turret of two parts, four rows
// of seven parts, each with a mesh; a mesh on the root too, and an eighth part in the last row
// that is not part of the layout.
class TankWorld : public ShooterWorld {
public:
    TankWorld() {
        RegisterComponent<MeshRenderer>();
        rocket.root().AddComponent<Rigidbody>()->useGravity = false;
        hullLook.baseColor = {0.3f, 0.4f, 0.2f, 1};
    }

    EnemyTank* AddTank(float health = 250.0f) {
        tank = run.scene().CreateObject("Tank");
        tank->SetTag("EnemyTank");
        tank->transform().SetPosition({40, 0, -30});
        tank->AddComponent<MeshRenderer>()->materials = {&rootLook};
        tank->AddComponent<SpawnLocation>()->SetIndex(6);
        tank->AddComponent<MiniMapIcon>();
        tank->AddComponent<Rigidbody>()->SetIsKinematic(true);
        // Child order matters from here on: hull 0, turret 1, the four rows 2 to 5. LayoutMeshes
        // and the kill test reach the parts by index, so further children have to come after the
        // rows, as the canvas does.
        Mesh(tank, "Hull")->materials = {&hullLook, &trimLook};
        GameObject* turret = Child(tank, "Turret");
        Mesh(turret, "Dome");
        GameObject* barrel = Child(turret, "Barrel");
        // One material only, where the other layout meshes have two. After a kill this mesh must
        // have two as well, which shows that the hull's whole list is taken over and not just the
        // first entry replaced.
        barrel->AddComponent<MeshRenderer>()->materials = {&hullLook};
        GameObject* muzzle = Child(barrel, "Muzzle");
        muzzle->transform().SetLocalPosition({0, 1.8f, 3});
        for (const char* row : {"WheelsL", "WheelsR", "TrackL", "TrackR"}) {
            GameObject* r = Child(tank, row);
            for (int i = 0; i < (std::string(row) == "TrackR" ? 8 : 7); ++i) Mesh(r, "Part" + std::to_string(i));
        }
        GameObject* canvas = Child(tank, "HealthCanvas");
        EnemyTank* t = tank->AddComponent<EnemyTank>();
        t->rocket = &rocket.root();
        t->WeaponsPivot = {muzzle};
        // Works as a squared distance, so 2500 means a reach of 50 units: at 49.9 the square is
        // 2490.01 and the tank fires, at 50 it is exactly 2500 and it does not.
        t->maxRange = 2500.0f;
        t->tankHealth = health;
        t->mainCanvas = canvas;
        t->healthSlider = Child(canvas, "Bar")->AddComponent<Slider>();
        t->healthSlider->SetMaxValue(health);
        t->blast = &run.blastTemplate.root();
        t->fireRate = 2.0f;
        t->destroyPoints = 50;
        t->damageMat = {&burnt};
        return t;
    }

    int Rockets() { return static_cast<int>(run.Live("Rocket").size()); }
    // Every mesh of the layout, in the order the burnt look walks it.
    std::vector<MeshRenderer*> LayoutMeshes() const {
        std::vector<MeshRenderer*> out;
        const Transform& root = tank->transform();
        auto mesh = [&](const Transform& t) { out.push_back(t.gameObject().GetComponent<MeshRenderer>()); };
        mesh(*root.GetChild(0));
        for (int i = 0; i < 2; ++i) mesh(*root.GetChild(1)->GetChild(i));
        // Goes across the four rows for each part index. With the hull and the two turret parts
        // this gives 1 + 2 + 4 * 7 = 31 meshes; the eighth part of TrackR stays out.
        for (int i = 0; i < 7; ++i)
            for (int g = 2; g <= 5; ++g) mesh(*root.GetChild(g)->GetChild(i));
        return out;
    }

    Material hullLook{"olive"}, trimLook{"trim"}, rootLook{"root"}, burnt{"burnt"};
    Template rocket{"Rocket"};
    GameObject* tank = nullptr;

private:
    GameObject* Child(GameObject* parent, const std::string& name) {
        return run.scene().CreateObject(name, &parent->transform());
    }
    MeshRenderer* Mesh(GameObject* parent, const std::string& name) {
        MeshRenderer* m = Child(parent, name)->AddComponent<MeshRenderer>();
        m->materials = {&trimLook, &trimLook};
        return m;
    }
};

TEST(Tank, TurnsOnAllAxesTowardsThePlayerEveryPhysicsStep) {
    TankWorld w;
    w.AddTank();
    // The height difference is what tests the pitch: turning about the vertical axis alone would
    // give a dot product of about 0.85, the root of 1000 / 1400, far below the limit.
    const Vec3 offset{30, 20, 10};
    w.PlacePlayer(w.tank->transform().position() + offset);
    w.run.Frames(2);
    EXPECT_GT(Dot(w.tank->transform().forward(), offset.Normalized()), 0.9999f);
    EXPECT_EQ(w.Rockets(), 1);  // 38 units away: in range
}

struct TankRangeCase {
    const char* name;
    float distance;
    int rockets;
};

class TankRange : public ::testing::TestWithParam<TankRangeCase> {};

TEST_P(TankRange, ExactlyAtTheLimitTurnsButHoldsFire) {
    const TankRangeCase& c = GetParam();
    TankWorld w;
    w.AddTank();
    w.PlacePlayer(w.tank->transform().position() + Vec3{0, 0, -c.distance});
    // Shorter than the 2 s between rockets, so a tank in range has fired exactly once.
    w.run.RunFor(1.0);
    EXPECT_EQ(w.Rockets(), c.rockets);
    EXPECT_NEAR(w.tank->transform().forward().z, -1.0f, 1e-4f);
}

const TankRangeCase kTankRangeCases[] = {{"Inside", 49.9f, 1}, {"AtTheLimit", 50.0f, 0}};
INSTANTIATE_TEST_SUITE_P(Rows, TankRange, ::testing::ValuesIn(kTankRangeCases), test::CaseName());

TEST(Tank, FirstRocketAtOnceThenEveryTwoSecondsFromTheFirstWeaponPoint) {
    TankWorld w;
    EnemyTank* t = w.AddTank();
    w.PlacePlayer(w.tank->transform().position() + Vec3{0, 0, 30});
    w.run.Frames(2);
    ASSERT_EQ(w.Rockets(), 1);
    const Vec3 muzzle = t->WeaponsPivot[0]->transform().position();
    EXPECT_LT(Distance(w.run.Live("Rocket")[0]->transform().position(), muzzle), 0.5f);
    w.run.RunFor(1.9);
    EXPECT_EQ(w.Rockets(), 1);
    w.run.RunFor(0.2);
    EXPECT_EQ(w.Rockets(), 2);
    // About 6.1 s have now passed, so launches near 0, 2, 4 and 6 s make four. The count covers
    // live rockets, so the earlier ones must still be in the scene.
    w.run.RunFor(4.0);
    EXPECT_EQ(w.Rockets(), 4);
}

TEST(Tank, ThreeContactsOf100BeatA250TankOnceAndItGoesThreeSecondsLater) {
    TankWorld w;
    EnemyTank* t = w.AddTank(250.0f);
    w.PlacePlayer(w.tank->transform().position() + Vec3{0, 0, 30});
    w.run.Frames(1);

    DamageTank(*w.tank, 100.0f);
    DamageTank(*w.tank, 100.0f);
    EXPECT_FALSE(t->dead);
    EXPECT_EQ(w.run.ui->currentPoints, 0);
    // The first two hits leave 50, so this one would take the health to -50; it is held at 0
    // instead. The fourth hit below must neither lower it nor count a second kill.
    DamageTank(*w.tank, 100.0f);
    EXPECT_TRUE(t->dead);
    EXPECT_FLOAT_EQ(t->tankHealth, 0.0f);
    EXPECT_EQ(w.run.ui->currentPoints, 50);
    EXPECT_EQ(w.run.Live("Blast").size(), 1u);
    EXPECT_TRUE(w.tank->GetComponent<MiniMapIcon>()->IsRemoved());
    DamageTank(*w.tank, 100.0f);
    EXPECT_FLOAT_EQ(t->tankHealth, 0.0f);
    EXPECT_EQ(w.run.ui->killCount, 1);

    // Dead, it still turns to the player but fires no more.
    const int rockets = w.Rockets();
    w.PlacePlayer(w.tank->transform().position() + Vec3{30, 0, 0});
    // Longer than the 2 s between rockets, so a living tank would have fired again, yet short of
    // the removal at 3 s. The extra second further down brings the total to 3.1 s, when the tank
    // must be gone.
    w.run.RunFor(2.1);
    EXPECT_EQ(w.run.Live("Blast").size(), 0u);
    EXPECT_EQ(w.Rockets(), rockets);
    EXPECT_NEAR(w.tank->transform().forward().x, 1.0f, 1e-4f);
    EXPECT_EQ(w.run.Live("Tank").size(), 1u);
    w.run.RunFor(1.0);
    EXPECT_EQ(w.run.Live("Tank").size(), 0u);
}

TEST(Tank, KillBurnsEveryMeshOfTheLayoutAtOnceAndNothingElse) {
    TankWorld w;
    EnemyTank* t = w.AddTank(100.0f);
    w.run.Frames(1);
    const std::vector<MeshRenderer*> meshes = w.LayoutMeshes();
    ASSERT_EQ(meshes.size(), 31u);
    for (const MeshRenderer* m : meshes) EXPECT_NE(m->materials[0].Get(), &w.burnt);

    // Damage equal to the remaining health is already enough to kill.
    t->ReduceEnemyHealth(100.0f);
    for (const MeshRenderer* m : meshes) {
        ASSERT_EQ(m->materials.size(), 2u);  // the hull's list, first entry burnt
        EXPECT_EQ(m->materials[0].Get(), &w.burnt);
        EXPECT_EQ(m->materials[1].Get(), &w.trimLook);
    }
    // The root's own mesh and the eighth TrackR part (child 7 of row 5) lie outside the layout, so
    // both must keep the material they were built with.
    EXPECT_EQ(w.tank->GetComponent<MeshRenderer>()->materials[0].Get(), &w.rootLook);
    EXPECT_EQ(w.tank->transform().GetChild(5)->GetChild(7)->gameObject().GetComponent<MeshRenderer>()->materials[0].Get(),
              &w.trimLook);
}

}  // namespace
}  // namespace ms::enemytest

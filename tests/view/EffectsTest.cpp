/*
 * Checks hit and explosion effects through the state they leave behind, without drawing.
 * ParticleBurst sends particles and lights to static targets, which the Effects fixture points at
 * its own pools so a test can count them. HitFlash sets the glow of MeshRenderers and passes
 * screen tints to ScreenFlash, which also keeps static state. The tests advance glow by running
 * engine frames and the tint by calling ScreenFlash::Update. The last test loads scene text to
 * check the limits on ParticleBurst fields.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ViewTestSupport.h"
#include "platform/core/Asset.h"
#include "platform/render/LightPool.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/SceneLoader.h"
#include "platform/view/HitFlash.h"
#include "platform/view/MeshRenderer.h"
#include "platform/view/ParticleBurst.h"
#include "platform/view/ScreenFlash.h"

namespace ms::viewtest {
namespace {

class Effects : public testing::Test, public EngineFixture {
protected:
    void SetUp() override {
        ParticleBurst::SetTarget(&particles);
        ParticleBurst::SetLightTarget(&lights);
        ScreenFlash::Reset();
    }
    // The targets point at members of this object, so they are detached before it is destroyed;
    // the tint is reset so it cannot leak into another test.
    void TearDown() override {
        ParticleBurst::SetTarget(nullptr);
        ParticleBurst::SetLightTarget(nullptr);
        ScreenFlash::Reset();
    }
    void Step(float seconds) {
        // Adding 0.5 before the cast rounds to the nearest frame: 0.15 s is 9 frames even if the
        // float product falls just short of 9.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) engine.Frame(1.0 / 60);
    }
    gfx::ParticleSystem particles;
    gfx::LightPool lights;
};

TEST_F(Effects, ExplosionLayersFlashFireSmokeAndDebrisAndLightsUp) {
    GameObject* o = scene->CreateObject("Blast");
    o->transform().SetPosition({0, 2, 0});
    // Switched off while the component is added and set up, so the burst plays on activation with
    // these values and not with the defaults.
    o->SetActive(false);
    auto* b = o->AddComponent<ParticleBurst>();
    b->count = 40;
    b->lightRadius = 12;
    o->SetActive(true);
    // 4 flash + 20 fireball + 20 smoke + 40 debris.
    ASSERT_EQ(particles.Count(), 84u);
    int rising = 0, falling = 0;
    float longest = 0;
    for (const gfx::Particle& p : particles.Particles()) {
        // Layers are told apart by gravity: a negative scale rises and one above 1 falls. The 4
        // flash particles are in neither group, which leaves 40 and 40 of the 84.
        rising += p.gravityScale < 0;
        falling += p.gravityScale > 1;
        longest = std::max(longest, p.life);
    }
    EXPECT_EQ(rising, 40);   // fireball and smoke
    EXPECT_EQ(falling, 40);  // debris
    EXPECT_GT(longest, 2.0f * b->life);  // the smoke hangs on
    ASSERT_EQ(lights.Count(), 1u);
    EXPECT_EQ(lights.At(0).position, (Vec3{0, 2, 0}));
    EXPECT_EQ(lights.At(0).radius, 12.0f);

    // Without a light radius there is no light; a lower density spawns fewer particles.
    particles.Clear();
    particles.SetDensity(0.5f);
    b->lightRadius = 0;
    b->Play();
    // The first light is still in the pool, as no frame has run since; a second burst with a light
    // would make this 2.
    EXPECT_EQ(lights.Count(), 1u);
    // Half of 84 is 42; the bounds leave room for how each layer rounds its share.
    EXPECT_LT(particles.Count(), 60u);
    EXPECT_GT(particles.Count(), 25u);
}

TEST_F(Effects, HitFlashLightsEveryPartAndFadesBackToTheMaterial) {
    GameObject* body = scene->CreateObject("Tank");
    GameObject* turret = scene->CreateObject("Turret");
    // The turret has to be a child of the body, since the flash on the body is expected to reach
    // renderers below it.
    turret->transform().SetParent(&body->transform(), false);
    auto* hull = body->AddComponent<MeshRenderer>();
    auto* top = turret->AddComponent<MeshRenderer>();
    auto* flash = body->AddComponent<HitFlash>();
    flash->color = {1, 0.5f, 0, 1};
    flash->strength = 1;
    flash->duration = 0.2f;
    flash->Flash(10);
    // Glow is the flash colour times strength, here 1, without the alpha.
    EXPECT_EQ(hull->glow, (Vec3{1, 0.5f, 0}));
    EXPECT_EQ(top->glow, (Vec3{1, 0.5f, 0}));
    EXPECT_EQ(ScreenFlash::Current().a, 0.0f);  // no screen tint asked for
    Step(0.1f);
    // Half of the 0.2 s has passed, so half the glow is left; the tolerance covers a frame either
    // way.
    EXPECT_NEAR(top->glow.x, 0.5f, 0.1f);
    // This brings the total to 0.25 s, past the duration, and the glow must be exactly zero and
    // not merely faint.
    Step(0.15f);
    EXPECT_EQ(hull->glow, Vec3::Zero());
    EXPECT_EQ(top->glow, Vec3::Zero());
    // A part removed between hits does not trouble the next flash.
    turret->transform().SetParent(nullptr, false);
    Destroy(turret);
    // Rounds to a single frame, run between removing the turret and the next hit.
    Step(0.02f);
    flash->Flash(10);
    EXPECT_EQ(hull->glow, (Vec3{1, 0.5f, 0}));
}

TEST_F(Effects, PlayerHitTintsTheScreenByDamageAndFades) {
    GameObject* player = scene->CreateObject("Robot");
    auto* flash = player->AddComponent<HitFlash>();
    flash->screenTint = {1, 0, 0, 0.6f};
    flash->screenFade = 0.4f;
    flash->fullAt = 20;
    flash->Flash(5);  // a quarter of fullAt: the floor of 0.3 of the tint
    // 5 / 20 = 0.25 is under the floor, so the alpha is 0.6 * 0.3 = 0.18.
    EXPECT_NEAR(ScreenFlash::Current().a, 0.18f, 1e-4f);
    // 40 is twice fullAt, but the share is capped at 1, giving the full tint alpha of 0.6.
    flash->Flash(40);  // stronger: replaces it
    EXPECT_NEAR(ScreenFlash::Current().a, 0.6f, 1e-4f);
    flash->Flash(5);  // weaker than what shows: kept
    EXPECT_NEAR(ScreenFlash::Current().a, 0.6f, 1e-4f);
    ScreenFlash::Update(0.2f);
    // Half of the 0.4 s fade has passed, so 0.6 has dropped to 0.3.
    EXPECT_NEAR(ScreenFlash::Current().a, 0.3f, 1e-4f);
    ScreenFlash::Update(0.25f);
    EXPECT_EQ(ScreenFlash::Current().a, 0.0f);
    // Neither a NaN strength nor a fade time of 0 may start a tint.
    ScreenFlash::Start({1, 0, 0, 1}, std::nanf(""), 0.4f);
    ScreenFlash::Start({1, 0, 0, 1}, 1, 0);
    EXPECT_EQ(ScreenFlash::Current().a, 0.0f);
}

TEST_F(Effects, MalformedEffectFieldsNameTheFieldAndTheLimit) {
    // One faulty field as JSON text, and the pieces its error message must contain.
    struct Case {
        const char* fields;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {R"("kind": "fireworks")", {"field kind", "unknown \"fireworks\"", "explosion, muzzle"}},
        {R"("count": -1)", {"field count", "expected 0..2000, got -1"}},
        {R"("count": 100000)", {"field count", "expected 0..2000"}},
        {R"("life": 0)", {"field life", "expected 0.01..30, got 0"}},
        {R"("size": -0.5)", {"field size"}},
        {R"("lightRadius": 1000)", {"field lightRadius", "expected 0..100"}},
        {R"("lightLife": 0)", {"field lightLife"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        const std::string text = std::string(R"({"objects": [{"name": "Fx", "components": [{"type": "ParticleBurst", "fields": {)") +
                                 c.fields + "}}]}]}";
        std::string error;
        EXPECT_EQ(SceneLoader::PrepareText(text, "fx.json", "Fx", error), nullptr);
        // The message has to lead to the place: file, object path and component type, besides the
        // field and its limit.
        EXPECT_NE(error.find("fx.json: object /Fx, component ParticleBurst"), std::string::npos) << error;
        for (const std::string& part : c.expected) EXPECT_NE(error.find(part), std::string::npos) << error;
    }
    std::string error;
    // Values right on the limits load: count 0, lightRadius 100 and life 30 are all allowed, so
    // the ranges include their ends.
    EXPECT_NE(SceneLoader::PrepareText(R"({"objects": [{"name": "Fx", "components": [{"type": "ParticleBurst", "fields":
        {"kind": "smoke", "count": 0, "lightRadius": 100, "life": 30}}]}]})", "fx.json", "Fx", error), nullptr) << error;
}

}  // namespace
}  // namespace ms::viewtest

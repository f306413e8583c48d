/*
 * Checks the minimap in two stages: the picture MiniMapBackdrop bakes from static boxes, read
 * pixel by pixel, and the quads the panel draws in the HUD. The panel tests add a canvas, a map
 * and a player to the same small world, build the HUD layout and keep the map's own quads. The
 * scene must be populated before its HUD is added, since both go into the scene set last.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/GameSession.h"
#include "app/MiniMapBackdrop.h"
#include "app/MiniMapPanel.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/navigation/NavGeometry.h"
#include "platform/physicscomp/BoxCollider.h"
#include "platform/physicscomp/Rigidbody.h"
#include "platform/standins/MiniMap.h"
#include "platform/standins/MiniMapIcon.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/view/HudLayout.h"

namespace ms {
namespace {

// Rounds to the nearest byte, so 0.5 becomes 127.5 and then 128; the baked picture must arrive at
// the same bytes. Nothing clamps, so channels must lie in 0 to 1.
std::array<std::uint8_t, 4> Bytes(const Color& c) {
    const auto b = [](float v) { return static_cast<std::uint8_t>(std::lround(v * 255.0f)); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

// A 100 x 100 ground with a few boxes on it, one of each kind the map must tell apart.
struct District {
    District() {
        GameSession::RegisterAllTypes();
        Log::SetStderr(false);
        Populate(engine.NewScene("District"));
    }
    // Also points scene at the given scene, so Box, AddHud and Quads work on that one from then
    // on.
    void Populate(Scene& into) {
        scene = &into;
        // The ground's top is at y = 0 (centre -0.5, height 1). The tower rises from there to 20,
        // the kerb only to 0.3, which is too low to count as a block.
        Box("Ground", {0, -0.5f, 0}, {100, 1, 100});
        Box("Tower", {20, 10, 20}, {10, 20, 10});
        Box("Kerb", {-20, 0.15f, 20}, {10, 0.3f, 10});
        Box("Turned", {-25, 4, -25}, {10, 8, 10})->transform().SetEulerAngles({0, 45, 0});
        Box("Crate", {25, 2, -25}, {8, 4, 8})->AddComponent<Rigidbody>();  // moves: not part of the map
        Box("Zone", {0, 3, -40}, {8, 6, 8})->GetComponent<BoxCollider>()->isTrigger = true;
    }
    GameObject* Box(const std::string& name, const Vec3& at, const Vec3& size) {
        GameObject* o = scene->CreateObject(name);
        o->transform().SetPosition(at);
        o->AddComponent<BoxCollider>()->size = size;
        return o;
    }
    Engine engine;
    Scene* scene = nullptr;
};

struct Sample {
    const char* what;
    float x, z;
    Color expected;
};

TEST(MiniMapBackdrop, BlocksWhereStaticBoxesRiseStreetsElsewhereClearOutside) {
    District d;
    const MiniMapBackdrop map = MiniMapBackdrop::FromScene(*d.scene);
    ASSERT_FALSE(map.Empty());
    // Turned by 45 degrees, the 10-unit box reaches 7.07 from its centre along x and z. The point
    // at -29.5 is 4.5 off on both axes: within those bounds but outside the box, as 4.5 + 4.5
    // exceeds 7.07. The tower's west face is at x = 15, so 15.1 is just inside.
    const Sample samples[] = {
        {"tower", 20, 20, MiniMapBackdrop::kBlock},
        {"turned box centre", -25, -25, MiniMapBackdrop::kBlock},
        {"turned box, a corner of its bounds", -29.5f, -29.5f, MiniMapBackdrop::kStreet},
        {"open ground", 0, 0, MiniMapBackdrop::kStreet},
        {"kerb", -20, 20, MiniMapBackdrop::kStreet},
        {"box with a body", 25, -25, MiniMapBackdrop::kStreet},
        {"trigger", 0, -40, MiniMapBackdrop::kStreet},
        {"tower edge", 15.1f, 20, MiniMapBackdrop::kEdge},
    };
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(map.Image().Pixel(map.Column(s.x), map.Row(s.z)), Bytes(s.expected));
    }
    // North is up: the tower (north-east) lies in the top-right quarter of the picture.
    EXPECT_GT(map.Column(20), map.Image().Width() / 2);
    // Rows count downwards while z grows to the north, so a northern point has the smaller row.
    EXPECT_LT(map.Row(20), map.Image().Height() / 2);
    EXPECT_EQ(map.Image().Pixel(0, 0)[3], 0);
    EXPECT_EQ(map.Image().Pixel(map.Image().Width() - 1, map.Image().Height() - 1)[3], 0);
}

TEST(MiniMapBackdrop, FitsLargeDistrictsInItsSizeAndGivesNothingForNoGeometry) {
    NavGeometry g;
    g.AddBox({-2000, -1, -2000}, {2000, 0, 2000});
    g.AddBox({500, 0, 500}, {700, 30, 700});
    // The ground is 4000 units wide, so within 512 pixels each pixel covers at least 7.8 units.
    // The 200-unit block is then at most about 25 pixels wide, and is sampled at its centre.
    const MiniMapBackdrop map = MiniMapBackdrop::Bake(g, 3.0f, 512);
    EXPECT_LE(map.Image().Width(), 512);
    EXPECT_LE(map.Image().Height(), 512);
    EXPECT_EQ(map.Image().Pixel(map.Column(600), map.Row(600)), Bytes(MiniMapBackdrop::kBlock));
    EXPECT_EQ(map.Image().Pixel(map.Column(-600), map.Row(600)), Bytes(MiniMapBackdrop::kStreet));

    EXPECT_TRUE(MiniMapBackdrop::Bake(NavGeometry{}).Empty());
    District d;
    EXPECT_NE(MiniMapBackdrop::FromScene(*d.scene).Serial(), map.Serial());
}

// The HUD of the district: a 200 x 200 map panel at the top right, its target facing east.
struct MapHud : District {
    MapHud() {
        InstallMiniMapPanel();
        AddHud();
    }
    // Replaces map and player with new ones in the current scene. After Populate has moved to
    // another scene it must run again, or Quads would look for a map that is not there.
    void AddHud() {
        GameObject* canvas = scene->CreateObject("Hud");
        canvas->AddComponent<Canvas>();
        GameObject* panel = scene->CreateObject("Map", &canvas->transform());
        auto* rt = panel->AddComponent<RectTransform>();
        // Anchor and pivot are both the top-left corner with y pointing up, so in the 1280 x 720
        // layout the panel covers x 1000 to 1200 and, from the top, y 20 to 220: centre (1100,
        // 120).
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 1, 0};
        rt->anchoredPosition = {1000, -20, 0};
        rt->sizeDelta = {200, 200, 0};
        map = panel->AddComponent<MiniMap>();
        map->range = 40;
        player = scene->CreateObject("Player");
        player->transform().SetPosition({0, 0, 20});
        player->transform().SetEulerAngles({0, 90, 0});
        map->target = &player->transform();
    }
    // The drawers are not held by this object, so they are cleared here and do not carry over into
    // the next test.
    ~MapHud() { HudLayout::ClearPanelDrawers(); }
    MiniMapIcon* Icon(const std::string& name, const Vec3& at, const Color& c) {
        GameObject* o = scene->CreateObject(name);
        o->transform().SetPosition(at);
        auto* icon = o->AddComponent<MiniMapIcon>();
        icon->color = c;
        return icon;
    }
    // The quads the map draws for this frame.
    std::vector<HudQuad> Quads() {
        std::vector<HudQuad> mine;
        for (HudQuad& q : HudLayout::Build(*scene, 1280, 720, false).quads)
            if (q.source == map) mine.push_back(std::move(q));
        return mine;
    }
    // Gives the first exact match, or null. The pointer leads into quads, so that vector must stay
    // alive and unchanged while it is used.
    static const HudQuad* WithColour(const std::vector<HudQuad>& quads, const Color& c) {
        for (const HudQuad& q : quads)
            if (q.color == c) return &q;
        return nullptr;
    }
    MiniMap* map = nullptr;
    GameObject* player = nullptr;
};

constexpr float kCentreX = 1100, kCentreY = 120;

TEST(MiniMapPanel, IconsInRangeSitWhereTheyStandFromTheTargetWithItsHeadingUp) {
    MapHud h;
    const Color ahead{1, 0, 0, 1}, right{0, 1, 0, 1}, far{0, 0, 1, 1}, gone{1, 1, 0, 1}, own{1, 0, 1, 1};
    h.Icon("Ahead", {20, 0, 20}, ahead);         // 20 east: straight ahead of a target facing east
    h.Icon("Right", {0, 0, 0}, right);           // 20 south: on its right
    h.Icon("Far", {0, 0, 70}, far);              // 50 north: past the range
    h.Icon("Gone", {0, 0, 30}, gone)->Remove();  // taken off the map
    h.player->AddComponent<MiniMapIcon>()->color = own;

    const std::vector<HudQuad> quads = h.Quads();
    const auto centreOf = [&](const Color& c) {
        const HudQuad* q = MapHud::WithColour(quads, c);
        EXPECT_NE(q, nullptr);
        return q ? std::pair{q->rect.x + q->rect.w / 2, q->rect.y + q->rect.h / 2} : std::pair{0.0f, 0.0f};
    };
    // The map's radius is the panel's half width less its 2-pixel rim.
    const float reach = 20.0f / 40.0f * 98.0f;
    // 20 units of a 40-unit range on a 98-pixel radius make 49 pixels, so ahead lands at (1100,
    // 71) and right at (1149, 120).
    const auto [ax, ay] = centreOf(ahead);
    EXPECT_NEAR(ax, kCentreX, 0.01f);
    EXPECT_NEAR(ay, kCentreY - reach, 0.01f);
    const auto [rx, ry] = centreOf(right);
    EXPECT_NEAR(rx, kCentreX + reach, 0.01f);
    EXPECT_NEAR(ry, kCentreY, 0.01f);
    const auto [ox, oy] = centreOf(own);
    EXPECT_NEAR(ox, kCentreX, 0.01f);
    EXPECT_NEAR(oy, kCentreY, 0.01f);
    EXPECT_EQ(MapHud::WithColour(quads, far), nullptr);
    // This icon stood 10 units from the player, well within range, so only Remove can account for
    // its absence.
    EXPECT_EQ(MapHud::WithColour(quads, gone), nullptr);
}

// Where the drawn picture puts a screen point: its texel, read back through the corner coordinates.
std::array<std::uint8_t, 4> PictureAt(const HudQuad& q, float x, float y) {
    const float lx = (x - q.rect.x) / q.rect.w, ly = (y - q.rect.y) / q.rect.h;
    // The corner values run clockwise from the top left, so the bottom edge goes from c[3] to
    // c[2]. At the middle of the quad the result is the mean of all four.
    const auto lerp = [&](const float* c) {
        const float top = c[0] + (c[1] - c[0]) * lx, bottom = c[3] + (c[2] - c[3]) * lx;
        return top + (bottom - top) * ly;
    };
    // floor keeps a coordinate just below 0 outside the picture, where a bare cast would turn -0.4
    // into texel 0. The quad must have a picture.
    return q.picture->Pixel(static_cast<int>(std::floor(lerp(q.uv.u) * q.picture->Width())),
                            static_cast<int>(std::floor(lerp(q.uv.v) * q.picture->Height())));
}

TEST(MiniMapPanel, TheDistrictTurnsWithTheTargetAndIsBakedOncePerScene) {
    MapHud h;
    std::vector<HudQuad> quads = h.Quads();
    const HudQuad* picture = nullptr;
    for (const HudQuad& q : quads)
        if (q.kind == HudQuad::Kind::Picture) picture = &q;
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->picture, nullptr);
    EXPECT_EQ(picture->fill, gfx::FillMode::Ellipse);
    // Facing east from (0, 20): the tower at (20, 20) is ahead, open ground to the left (north).
    const float reach = 20.0f / 40.0f * 98.0f;
    EXPECT_EQ(PictureAt(*picture, kCentreX, kCentreY - reach), Bytes(MiniMapBackdrop::kBlock));
    EXPECT_EQ(PictureAt(*picture, kCentreX - reach, kCentreY), Bytes(MiniMapBackdrop::kStreet));
    // 20 units behind the player is (-20, 20), the kerb, which must look like street.
    EXPECT_EQ(PictureAt(*picture, kCentreX, kCentreY + reach), Bytes(MiniMapBackdrop::kStreet));

    const std::uint64_t serial = picture->pictureSerial;
    h.player->transform().SetEulerAngles({0, 0, 0});  // now facing north: the tower is on the right
    // This replaces the vector that picture points into, so picture is looked up again before use;
    // serial was copied out beforehand.
    quads = h.Quads();
    for (const HudQuad& q : quads)
        if (q.kind == HudQuad::Kind::Picture) picture = &q;
    EXPECT_EQ(picture->pictureSerial, serial);  // the same picture, only laid differently
    EXPECT_EQ(PictureAt(*picture, kCentreX + reach, kCentreY), Bytes(MiniMapBackdrop::kBlock));
    EXPECT_EQ(PictureAt(*picture, kCentreX, kCentreY - reach), Bytes(MiniMapBackdrop::kStreet));

    h.Populate(h.engine.NewScene("Again"));  // a map in another scene is baked from that scene
    h.AddHud();
    int pictures = 0;
    for (const HudQuad& q : h.Quads())
        if (q.kind == HudQuad::Kind::Picture) {
            ++pictures;
            EXPECT_NE(q.pictureSerial, serial);
        }
    // Without this count, the serial check in the loop would also pass if no picture were drawn.
    EXPECT_EQ(pictures, 1);
}

}  // namespace
}  // namespace ms

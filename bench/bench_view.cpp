// Frame time of a gameplay-like scene through the whole windowed path (scene components collected,
// HUD laid out from UI components, drawn) at 1280x720, vsync off. Needs a display (run under
// xvfb-run for software rendering); without one it reports a skip and runs only the minimap's draw,
// which needs none: the quads of one minimap panel per frame, and the heap allocations they take.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "AllocationCount.h"
#include "app/GameSession.h"
#include "app/MiniMapPanel.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/AssetTypes.h"
#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTypes.h"
#include "platform/physicscomp/BoxCollider.h"
#include "platform/standins/MiniMap.h"
#include "platform/standins/MiniMapIcon.h"
#include "platform/view/Camera.h"
#include "platform/view/Joystick.h"
#include "platform/view/Light.h"
#include "platform/view/MeshRenderer.h"
#include "platform/view/ParticleBurst.h"
#include "platform/view/ViewSystem.h"
#include "platform/view/ViewTypes.h"

namespace {

using namespace ms;

// Set by main once the window is open. BM_GameplayFrame uses it without a null check, which holds
// because main runs BM_MiniMapDraw alone when opening fails.
ViewSystem* gView = nullptr;

// Walks a model in a circle, as patrolling enemies do.
class Walker : public Component {
    MS_COMPONENT(Walker, Component)
public:
    static void Bind(TypeBuilder<Walker>&) {}
    void Update() override {
        // 0.3 radians a second, so a lap of radius 8 takes about 21 seconds. The step comes from
        // the engine's clock, not real time: a delta of 1/60 s turns it by 0.005.
        angle += Time::deltaTime() * 0.3f;
        transform().SetPosition({centre.x + std::cos(angle) * 8, 0, centre.z + std::sin(angle) * 8});
        transform().SetEulerAngles({0, -angle * kRad2Deg, 0});
    }
    // Both are set by BuildDistrict on the created component; Bind lists neither, so a scene file
    // could not fill them.
    Vec3 centre;
    float angle = 0;
};

struct Part {
    const char* mesh;
    Vec3 offset, scale;
};

const Part kParts[] = {
    {"box", {0, 1.6f, 0}, {1.2f, 1.0f, 0.8f}},        {"sphere", {0, 2.4f, 0.1f}, {0.6f, 0.6f, 0.6f}},
    {"cylinder", {-0.8f, 1.5f, 0}, {0.3f, 0.9f, 0.3f}}, {"cylinder", {0.8f, 1.5f, 0}, {0.3f, 0.9f, 0.3f}},
    {"capsule", {-0.35f, 0.55f, 0}, {0.35f, 0.55f, 0.35f}}, {"capsule", {0.35f, 0.55f, 0}, {0.35f, 0.55f, 0.35f}},
    {"box", {0.9f, 1.4f, 0.6f}, {0.2f, 0.2f, 1.2f}},   {"box", {0, 1.7f, -0.55f}, {0.8f, 0.8f, 0.3f}},
    {"wedge", {-0.7f, 2.2f, 0}, {0.5f, 0.3f, 0.6f}},   {"wedge", {0.7f, 2.2f, 0}, {0.5f, 0.3f, 0.6f}},
};

// Owns the materials for the rest of the process, as the scene's renderers are given plain
// pointers to them. Holding them by unique_ptr keeps their addresses fixed while the vector grows.
std::vector<std::unique_ptr<Material>> gMaterials;

const Material* MakeMaterial(const char* name, Color c) {
    gMaterials.push_back(std::make_unique<Material>(name));
    gMaterials.back()->baseColor = c;
    return gMaterials.back().get();
}

// Anchors and pivot sit at the parent's top left corner, so x and y count right and down from
// there. The layout's own y points up, hence the minus: y = 90 is stored as -90. A button's label
// is placed within the button in the same way.
GameObject* Element(Scene& scene, GameObject* parent, const std::string& name, float x, float y, float w, float h) {
    GameObject* o = scene.CreateObject(name, &parent->transform());
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 1, 0};
    rt->anchoredPosition = {x, -y, 0};
    rt->sizeDelta = {w, h, 0};
    return o;
}

// ~400 buildings, 30 walking ten-part models, a camera flying over and a HUD of 40 widgets.
void BuildDistrict(Scene& scene) {
    const Material* walls[] = {MakeMaterial("w0", {0.62f, 0.60f, 0.56f, 1}), MakeMaterial("w1", {0.45f, 0.47f, 0.52f, 1}),
                               MakeMaterial("w2", {0.70f, 0.55f, 0.42f, 1}), MakeMaterial("w3", {0.35f, 0.38f, 0.36f, 1})};
    const Material* robot = MakeMaterial("robot", {0.3f, 0.35f, 0.4f, 1});
    GameObject* ground = scene.CreateObject("Ground");
    ground->transform().SetLocalScale({400, 1, 400});
    auto* floor = ground->AddComponent<MeshRenderer>();
    floor->mesh = "plane";
    floor->castShadows = false;  // as in the game's scenes: the ground only receives
    for (int i = 0; i < 400; ++i) {
        GameObject* b = scene.CreateObject("Building" + std::to_string(i));
        // A 20 x 20 grid with a spacing of 12, centred in x and reaching from -60 to 168 in z: i =
        // 45 stands at x = -54, z = -36. Blocks are 8 wide, which leaves streets of 4.
        const float x = static_cast<float>(i % 20) * 12 - 114, z = static_cast<float>(i / 20) * 12 - 60;
        // Heights repeat from run to run and lie between 6 and 28; i = 1 gives 6 + 14 = 20.
        const float h = 6 + static_cast<float>((i * 37) % 23);
        b->transform().SetPosition({x, h * 0.5f, z});
        b->transform().SetLocalScale({8, h, 8});
        auto* r = b->AddComponent<MeshRenderer>();
        r->isStatic = true;
        r->materials = {AssetRef<Material>(walls[i % 4])};
    }
    for (int i = 0; i < 30; ++i) {
        GameObject* m = scene.CreateObject("Model" + std::to_string(i));
        auto* w = m->AddComponent<Walker>();
        w->centre = {static_cast<float>(i % 6) * 14 - 35, 0, static_cast<float>(i / 6) * 14 - 40};
        // Starting one radian apart keeps the walkers out of step.
        w->angle = static_cast<float>(i);
        for (const Part& p : kParts) {
            // Children of the model, so Walker moves one transform and the ten parts follow.
            GameObject* part = scene.CreateObject(p.mesh, &m->transform());
            part->transform().SetLocalPosition(p.offset);
            part->transform().SetLocalScale(p.scale);
            auto* r = part->AddComponent<MeshRenderer>();
            r->mesh = p.mesh;
            r->materials = {AssetRef<Material>(robot)};
        }
    }
    GameObject* cam = scene.CreateObject("Camera");
    // In front of the first row at z = -60. No later step moves it, so what changes from frame to
    // frame is the walkers and the bursts. The last row, 238 units away, is inside the far clip.
    cam->transform().SetPosition({0, 14, -70});
    cam->transform().SetEulerAngles({12, 0, 0});
    cam->AddComponent<Camera>()->farClip = 400;
    GameObject* sun = scene.CreateObject("Sun");
    sun->transform().SetEulerAngles({50, 30, 0});
    sun->AddComponent<Light>()->fogDensity = 0.004f;

    GameObject* hud = scene.CreateObject("Hud");
    hud->AddComponent<Canvas>();
    for (int i = 0; i < 12; ++i) {  // weapon and status icons
        GameObject* icon = Element(scene, hud, "Icon" + std::to_string(i), 20 + i * 56.0f, 20, 48, 48);
        auto* img = icon->AddComponent<Image>();
        img->color = {0.2f, 0.8f, 0.3f, 0.9f};
        if (i % 3 == 0) {
            // Icons 0, 3, 6 and 9 come here, so the HUD mixes partial fills with whole ones. The
            // field holds an int, hence the cast.
            img->fillMethod = static_cast<int>(FillMethod::Radial360);
            img->SetFillAmount(0.6f);
        }
    }
    for (int i = 0; i < 8; ++i) {  // counters
        auto* t = Element(scene, hud, "Text" + std::to_string(i), 20, 90 + i * 30.0f, 300, 28)->AddComponent<Text>();
        t->text = "Score " + std::to_string(i * 1250);
        t->fontSize = 22;
    }
    for (int i = 0; i < 4; ++i) {  // bars
        GameObject* bar = Element(scene, hud, "Bar" + std::to_string(i), 900, 20 + i * 30.0f, 340, 20);
        auto* s = bar->AddComponent<Slider>();
        s->SetValue(0.25f * static_cast<float>(i + 1));
    }
    for (int i = 0; i < 12; ++i) {  // panel buttons with labels
        GameObject* b = Element(scene, hud, "Button" + std::to_string(i), 420 + (i % 6) * 80.0f, 560 + (i / 6) * 70.0f, 72, 60);
        b->AddComponent<Image>()->color = {0.18f, 0.43f, 0.85f, 0.9f};
        // Hints run from 1 to 9 and start again: button 9 gets 1 once more, which keeps each hint
        // a single digit.
        b->AddComponent<Button>()->keyHint = std::string(1, static_cast<char>('1' + i % 9));
        auto* t = Element(scene, b, "Label", 0, 0, 72, 60)->AddComponent<Text>();
        t->text = "B" + std::to_string(i);
        t->fontSize = 18;
        t->alignment = "center";
    }
    Element(scene, hud, "Stick", 40, 380, 300, 300)->AddComponent<Joystick>();
    auto* fire = Element(scene, hud, "Fire", 1080, 520, 160, 160)->AddComponent<Image>();
    fire->color = {1, 0.3f, 0.2f, 0.8f};
    // BM_GameplayFrame finds this object by the path /Blast and starts its bursts, so the name
    // must match there.
    auto* blast = scene.CreateObject("Blast")->AddComponent<ParticleBurst>();
    blast->transform().SetPosition({0, 3, -20});
    blast->count = 120;
}

void BM_GameplayFrame(benchmark::State& state) {
    RegisterCoreTypes();
    RegisterUiTypes();
    RegisterAudioTypes();
    RegisterViewTypes();
    RegisterComponent<Walker>();
    Engine engine;
    Scene& scene = engine.NewScene("District");
    BuildDistrict(scene);
    engine.AddSystem(gView);
    auto* blast = scene.FindByPath("/Blast")->GetComponent<ParticleBurst>();

    std::vector<double> times;
    long long draws = 0, tris = 0, hudDraws = 0;
    int n = 0;
    auto frame = [&] {
        // The count includes the 30 warm-up frames, so the first timed burst comes at n = 40, the
        // eleventh timed frame.
        if (n++ % 20 == 0) blast->Play();
        engine.Frame(1.0 / 60);
    };
    for (int i = 0; i < 30; ++i) frame();  // warm caches and shader variants
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(s);
        times.push_back(s * 1e3);
        draws += gView->SceneStats().drawCalls + gView->HudDrawCalls();
        tris += gView->SceneStats().triangles;
        hudDraws += gView->HudDrawCalls();
    }
    // The view belongs to main and outlives this engine, so it is detached before the engine is
    // destroyed.
    engine.RemoveSystem(gView);
    std::sort(times.begin(), times.end());
    // Needs sorted times and at least one of them, which the fixed 600 iterations provide. It
    // takes a sample as it is: index 300 for the median, 594 for the 99th percentile, with the min
    // guarding q = 1.
    const auto pick = [&](double q) { return times[std::min(times.size() - 1, static_cast<std::size_t>(q * times.size()))]; };
    const double frames = static_cast<double>(times.size());
    state.counters["median_ms"] = pick(0.5);
    state.counters["p99_ms"] = pick(0.99);
    state.counters["draw_calls"] = static_cast<double>(draws) / frames;
    state.counters["hud_draw_calls"] = static_cast<double>(hudDraws) / frames;
    state.counters["scene_triangles"] = static_cast<double>(tris) / frames;
    // This and the instance count describe the last frame alone, while the figures above average
    // or rank the whole run.
    state.counters["hud_quads"] = static_cast<double>(gView->Hud().quads.size());
    state.counters["instances"] = gView->SceneStats().instances;
}
BENCHMARK(BM_GameplayFrame)->UseManualTime()->Iterations(600)->Unit(benchmark::kMillisecond);

// The minimap of a 300 x 300 district of 400 static boxes with 30 enemy icons about, its target
// turning every frame. The first draw bakes the district; the figure is for the draws after it.
void BM_MiniMapDraw(benchmark::State& state) {
    GameSession::RegisterAllTypes();
    Engine engine;
    Scene& scene = engine.NewScene("MapDistrict");
    // A collider without a renderer: no 3D view is drawn in this benchmark, and no engine frame is
    // run.
    const auto box = [&](const std::string& name, const Vec3& at, const Vec3& size) {
        GameObject* o = scene.CreateObject(name);
        o->transform().SetPosition(at);
        o->AddComponent<BoxCollider>()->size = size;
    };
    box("Ground", {0, -0.5f, 0}, {300, 1, 300});
    for (int i = 0; i < 400; ++i) {
        const float h = 6 + static_cast<float>((i * 37) % 23);
        // x and z go from -133 to 133, so with a width of 9 the outer walls end at 137.5, within
        // the ground's 150.
        box("Building" + std::to_string(i),
            {static_cast<float>(i % 20) * 14 - 133, h * 0.5f, static_cast<float>(i / 20) * 14 - 133}, {9, h, 9});
    }
    Sprite dot("dot");
    dot.shape = "circle";
    std::vector<Transform*> enemies;
    for (int i = 0; i < 30; ++i) {
        GameObject* e = scene.CreateObject("Enemy" + std::to_string(i));
        e->transform().SetPosition({static_cast<float>(i % 6) * 20 - 50, 0, static_cast<float>(i / 6) * 20 - 40});
        auto* icon = e->AddComponent<MiniMapIcon>();
        icon->sprite = AssetRef<Sprite>(&dot);
        enemies.push_back(&e->transform());
    }
    GameObject* player = scene.CreateObject("Player");
    player->AddComponent<MiniMapIcon>();
    auto* map = scene.CreateObject("MiniMap")->AddComponent<MiniMap>();
    map->target = &player->transform();
    map->range = 70;

    MiniMapPanel panel;
    std::vector<HudQuad> quads;
    // clear() keeps this capacity, so the list's own storage adds nothing to the allocation count
    // as long as a draw stays within 64 quads.
    quads.reserve(64);
    const UiRect rect{1060, 104, 200, 200};
    // Timed by hand because the first draw happens once, before the loop, and would distort the
    // average if it were inside.
    const auto bakeStart = std::chrono::steady_clock::now();
    panel.Draw(*map, rect, 1.0f, quads);
    const double bakeMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - bakeStart).count();

    float yaw = 0;
    // Taken after the bake so that its allocations stay out of the count; moving the player is
    // inside the loop and is counted with the draw.
    const long allocationsBefore = ms::bench::AllocationCount();
    for (auto _ : state) {
        yaw += 1.0f;
        // One degree a draw turns the target while it follows a circle of radius 40, about 628
        // draws to a lap.
        player->transform().SetEulerAngles({0, yaw, 0});
        player->transform().SetPosition({std::sin(yaw * 0.01f) * 40, 0, std::cos(yaw * 0.01f) * 40});
        quads.clear();
        panel.Draw(*map, rect, 1.0f, quads);
        benchmark::DoNotOptimize(quads.data());
    }
    const long allocations = ms::bench::AllocationCount() - allocationsBefore;
    state.counters["bake_ms"] = bakeMs;
    state.counters["quads"] = static_cast<double>(quads.size());
    state.counters["allocations_per_draw"] =
        static_cast<double>(allocations) / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["texels"] = static_cast<double>(panel.Backdrop().Image().Width()) * panel.Backdrop().Image().Height();
}
BENCHMARK(BM_MiniMapDraw)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ms::Log::SetStderr(false);
    ms::ViewSystem view;
    ms::ViewOptions options;
    options.window.vsync = false;
    options.audio = false;
    std::string error;
    if (!view.Open(options, error)) {
        std::printf("bench_view: window frames skipped, %s\n", error.c_str());
        // The name given here takes the place of a filter from the command line, so the benchmark
        // that needs gView cannot run.
        benchmark::RunSpecifiedBenchmarks("BM_MiniMapDraw");
        benchmark::Shutdown();
        return 0;
    }
    gView = &view;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

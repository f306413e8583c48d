// Frame times at 1280x720, vsync off: a synthetic city scene with HUD, and the real game - the
// GamePlay scene on its busiest level (20) with every traffic car and civilian, the autoplayer at
// the controls - once per quality preset. Targets under Xvfb with software rendering (llvmpipe):
// default preset at most 16.7 ms median and 25 ms at the 99th percentile, lowest at most 10 ms
// median. Run as
//     LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x720x24" build/release/bench/bench_render
// Needs a display; without one it reports a skip and exits cleanly.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/GameSession.h"
#include "bot/Autoplayer.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/services/DataPaths.h"
#include "platform/view/ViewSystem.h"
#include "ui/UIManager.h"
#include "platform/render/CanvasScaler.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/UiRenderer.h"
#include "platform/render/Window.h"

namespace {

using namespace ms;
using namespace ms::gfx;

// The raw pointers own nothing: main keeps the objects in unique_ptrs and sets these three before
// the benchmarks run. City, AddModels, DrawHud and BM_CityFrame use them without a null check,
// while BM_GamePlayFrame opens a window through its own session.
Window* gWindow = nullptr;
Renderer* gRenderer = nullptr;
UiRenderer* gUi = nullptr;

struct Part {
    PrimitiveShape shape;
    Vec3 offset;
    Vec3 scale;
    Color color;
};

// A walker of ten parts: body, head, arms, legs, weapon, pack, shoulder plates.
const std::vector<Part>& ModelParts() {
    static const std::vector<Part> parts = {
        {PrimitiveShape::Box, {0, 1.6f, 0}, {1.2f, 1.0f, 0.8f}, {0.3f, 0.35f, 0.4f, 1}},
        {PrimitiveShape::Sphere, {0, 2.4f, 0.1f}, {0.6f, 0.6f, 0.6f}, {0.5f, 0.5f, 0.55f, 1}},
        {PrimitiveShape::Cylinder, {-0.8f, 1.5f, 0}, {0.3f, 0.9f, 0.3f}, {0.3f, 0.35f, 0.4f, 1}},
        {PrimitiveShape::Cylinder, {0.8f, 1.5f, 0}, {0.3f, 0.9f, 0.3f}, {0.3f, 0.35f, 0.4f, 1}},
        {PrimitiveShape::Capsule, {-0.35f, 0.55f, 0}, {0.35f, 0.55f, 0.35f}, {0.2f, 0.2f, 0.25f, 1}},
        {PrimitiveShape::Capsule, {0.35f, 0.55f, 0}, {0.35f, 0.55f, 0.35f}, {0.2f, 0.2f, 0.25f, 1}},
        {PrimitiveShape::Box, {0.9f, 1.4f, 0.6f}, {0.2f, 0.2f, 1.2f}, {0.1f, 0.1f, 0.1f, 1}},
        {PrimitiveShape::Box, {0, 1.7f, -0.55f}, {0.8f, 0.8f, 0.3f}, {0.4f, 0.3f, 0.2f, 1}},
        {PrimitiveShape::Wedge, {-0.7f, 2.2f, 0}, {0.5f, 0.3f, 0.6f}, {0.6f, 0.2f, 0.2f, 1}},
        {PrimitiveShape::Wedge, {0.7f, 2.2f, 0}, {0.5f, 0.3f, 0.6f}, {0.6f, 0.2f, 0.2f, 1}},
    };
    return parts;
}

// Gives 401 instances, the ground and a 20 x 20 grid of blocks. Sizes and colours come from
// arithmetic on the index instead of a random source, so each run draws the same city.
std::vector<DrawInstance> City() {
    std::vector<DrawInstance> city;
    const Color materials[] = {{0.62f, 0.60f, 0.56f, 1}, {0.45f, 0.47f, 0.52f, 1}, {0.70f, 0.55f, 0.42f, 1},
                               {0.35f, 0.38f, 0.36f, 1}};
    const MeshId box = gRenderer->Primitive(PrimitiveShape::Box);
    city.push_back({gRenderer->Primitive(PrimitiveShape::Plane),
                    Mat4::Trs({0, 0, 0}, Quat::Identity(), {400, 1, 400}), {{0.3f, 0.32f, 0.3f, 1}}, false});
    for (int i = 0; i < 400; ++i) {
        const int gx = i % 20, gz = i / 20;
        const float h = 8.0f + static_cast<float>((i * 7919) % 33);
        const float w = 6.0f + static_cast<float>((i * 31) % 4);
        // Lifting the box by half its height stands it on the ground at y = 0. The colour index
        // equals i % 4, and as a row holds 20 blocks, the colours form stripes along z.
        city.push_back({box, Mat4::Trs({(gx - 10) * 14.0f, h * 0.5f, (gz - 10) * 14.0f}, Quat::Identity(), {w, h, w}),
                        {materials[(i * 13) % 4]}});
    }
    return city;
}

// Appends 300 instances, ten for each of 30 models, and clears nothing, so the caller must hand in
// a list without last frame's models. The poses depend on t alone.
void AddModels(std::vector<DrawInstance>& out, float t) {
    for (int m = 0; m < 30; ++m) {
        // Walk circles in the streets between the blocks.
        const float a = t * 0.4f + m * 0.7f;
        // The added 7 is half the block spacing, so a circle is centred midway between four
        // blocks: m = 13 gives x = (1 - 3) * 14 + 7 = -21 and z = (2 - 2) * 14 + 7 = 7.
        const Vec3 centre{((m % 6) - 3) * 14.0f + 7.0f, 0, ((m / 6) - 2) * 14.0f + 7.0f};
        const Vec3 pos = centre + Vec3{std::cos(a) * 5.0f, 0, std::sin(a) * 5.0f};
        // The yaw is negated so that the model faces along its path: at a = 0 it stands on the +x
        // side with no turn and is moving towards +z.
        const Quat facing = Quat::Euler(0, -a * kRad2Deg, 0);
        const Mat4 root = Mat4::Trs(pos, facing);
        for (const Part& p : ModelParts())
            out.push_back({gRenderer->Primitive(p.shape), root * Mat4::Trs(p.offset, Quat::Identity(), p.scale),
                           {p.color}});
    }
}

void DrawHud(const CanvasScaler& canvas, SpriteId icon, int frame) {
    gUi->Begin(canvas);
    for (int i = 0; i < 40; ++i) {
        const float x = 20.0f + (i % 10) * 60.0f, y = 20.0f + (i / 10) * 40.0f;
        // Four kinds take turns, ten widgets of each, so neighbours in draw order differ in kind.
        // The radial fill follows the frame number and starts again after 100 frames: frame 250
        // draws 0.5.
        if (i % 4 == 0) gUi->DrawSprite({x, y, 50, 30}, icon);
        else if (i % 4 == 1) gUi->DrawRect({x, y, 50, 30}, {0.8f, 0.1f, 0.1f, 0.8f}, FillMode::Horizontal, 0.7f);
        else if (i % 4 == 2) gUi->DrawRect({x, y, 30, 30}, {1, 1, 1, 0.6f}, FillMode::Radial, (frame % 100) / 100.0f);
        else gUi->DrawRect({x, y, 50, 30}, {0, 0, 0, 0.5f});
    }
    // i stays below 10, so no number comes twice, within a frame or across frames: frame 12 shows
    // 120 to 129. A text drawn earlier can therefore not be reused whole.
    for (int i = 0; i < 10; ++i)
        gUi->DrawText("Score " + std::to_string(frame * 10 + i), {900, 20.0f + i * 36.0f, 360, 32}, 24,
                      {1, 1, 1, 1}, i % 2 ? TextAlign::Right : TextAlign::Left);
    gUi->End();
}

// Processor time of every thread of the process (the software rasteriser's too): what a frame
// costs whatever else the machine is running.
double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// Sorts the caller's vector in place, so the order of the frames is lost after the first call.
// Takes an actual sample, without interpolation: of 600 times, q = 0.5 reads index 300 and q =
// 0.99 index 594. The min keeps q = 1 inside the vector, and no samples give 0.
double Percentile(std::vector<double>& times, double q) {
    if (times.empty()) return 0;
    std::sort(times.begin(), times.end());
    return times[std::min(times.size() - 1, static_cast<std::size_t>(q * times.size()))];
}

void BM_CityFrame(benchmark::State& state) {
    gWindow->MakeCurrent();  // a game case may have run in its own window before
    const std::vector<DrawInstance> city = City();
    CanvasScaler canvas(1280, 720, 1);
    Bitmap iconImage(32, 32, {0.2f, 0.8f, 0.3f, 1});
    const SpriteId icon = gUi->AddSprite(iconImage);
    ParticleSystem particles;
    RenderFrame frame;
    frame.fog.mode = FogMode::Linear;
    frame.fog.start = 60;
    frame.fog.end = 260;
    // The frame keeps only the address, so particles must live as long as the frame is rendered.
    frame.particles = &particles;

    std::vector<double> times;
    // Takes the place of a clock: a frame's time is n / 60 however long it took, so a slow machine
    // draws the same pictures as a fast one. The warm-up counts too, so the first timed frame is n
    // = 30 at t = 0.5.
    int n = 0;
    long long draws = 0, tris = 0, hudDraws = 0;
    auto runFrame = [&] {
        const float t = n / 60.0f;
        const int w = gWindow->DrawableWidth(), h = gWindow->DrawableHeight();
        canvas.SetDrawableSize(w, h);
        frame.camera.position = {std::sin(t * 0.2f) * 30.0f, 14, -60 + t * 2.0f};
        frame.camera.rotation = Quat::Euler(12, std::sin(t * 0.3f) * 20.0f, 0);
        // Assigning the city drops last frame's models before the new ones are added; without it
        // the list would grow by 300 a frame instead of holding at 701.
        frame.instances = city;
        AddModels(frame.instances, t);
        if (n % 20 == 0) particles.Burst({0, 3, -20}, {1, 0.6f, 0.1f, 1}, 120, 6, 0.8f, 0.4f);
        particles.Update(1.0f / 60);
        gRenderer->Render(frame, w, h);
        DrawHud(canvas, icon, n);
        gWindow->Present();
        ++n;
    };
    for (int i = 0; i < 30; ++i) runFrame();  // warm caches and shader variants

    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        runFrame();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // UseManualTime takes the iteration's time from here, in seconds; the list for the
        // percentiles holds milliseconds.
        state.SetIterationTime(s);
        times.push_back(s * 1e3);
        draws += gRenderer->Stats().drawCalls + gUi->Stats().drawCalls;
        tris += gRenderer->Stats().triangles + gUi->Stats().triangles;
        hudDraws += gUi->Stats().drawCalls;
    }
    const double frames = static_cast<double>(times.size());
    state.counters["median_ms"] = Percentile(times, 0.5);
    state.counters["p99_ms"] = Percentile(times, 0.99);
    state.counters["draw_calls"] = draws / frames;
    state.counters["hud_draw_calls"] = hudDraws / frames;
    state.counters["triangles"] = tris / frames;
    state.counters["instances"] = gRenderer->Stats().instances;
}
BENCHMARK(BM_CityFrame)->UseManualTime()->Iterations(600)->Unit(benchmark::kMillisecond);

// The busiest level: the most enemies at once and the longest run.
constexpr int kBusiestLevel = 20;

// One whole game frame (simulation, scene, HUD, present) in the game's own window, timed over
// the benchmark's iterations after a warm-up that gets past the level's intro, so the robot
// fights, enemies and traffic move and explosions go off.
void BM_GamePlayFrame(benchmark::State& state) {
    const bool lowest = state.range(0) != 0;
    const std::string gameData = ms::DataPaths::GameData();
    if (gameData.empty()) {
        state.SkipWithError("no game data (set MECHSHIFT_DATA)");
        return;
    }
    // mkdtemp writes the real name over the six X's, hence a string that can be changed.
    std::string dir = (std::filesystem::temp_directory_path() / "ms-bench-render-XXXXXX").string();
    if (!::mkdtemp(dir.data())) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    constexpr double kDt = 1.0 / 60.0;
    std::vector<double> times, cpuTimes;
    times.reserve(static_cast<std::size_t>(state.max_iterations));
    cpuTimes.reserve(static_cast<std::size_t>(state.max_iterations));
    long long draws = 0, tris = 0, hudDraws = 0, instances = 0, culled = 0;
    double resolutionScale = 0;
    bool shadows = false;
    {
        // The inner block ends the session before its data folder is deleted below.
        ms::SessionConfig config;
        config.seed = 1;
        config.dataDir = dir;
        config.gameData = gameData;
        config.lockstepLoadFrames = ms::kHeadlessLoadFrames;
        config.openAddresses = false;
        ms::GameSession session(config);
        // The stored level counts from 0, so level 20 is written as 19; it has to be there before
        // Start loads the scene.
        session.services().prefs.WriteInt("CurrentLevel", kBusiestLevel - 1);
        session.services().prefs.WriteInt("Story", 1);
        // The player's own settings: the preset, and frames back to back.
        ms::PlayerOptionValues options = session.services().options.Values();
        options.quality = lowest ? ms::QualityPreset::Low : ms::QualityPreset::Medium;
        options.vsync = false;
        options.frameCap = 0;
        session.services().options.Set(options);
        std::string error;
        if (!session.OpenWindow(error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        ms::ViewSystem& view = *session.view();
        const std::string scene = ms::GameSession::kGameplayScene;
        if (!session.Start(&scene, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        ms::Autoplayer bot(config.seed);
        session.engine().AddSystem(&bot);
        // A level that ends (won or lost) is started again; that frame's load is not timed.
        auto restartIfOver = [&] {
            const ms::UIManager* ui = ms::UIManager::instance.Get();
            if (!ui || !(ui->levelWon || ui->levelLost)) return false;
            std::string why;
            session.LoadScene(scene, why);
            return true;
        };
        for (int i = 0; i < 600; ++i) {  // ten game seconds: load, intro, the fight begins
            session.Frame(kDt);
            restartIfOver();
        }
        for (auto _ : state) {
            const double cpuStart = ProcessCpuMs();
            const auto start = std::chrono::steady_clock::now();
            session.Frame(kDt);
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            state.SetIterationTime(s);
            const double cpu = ProcessCpuMs() - cpuStart;
            // The frame on which a level ended is left out of the percentiles and averages. Its
            // time was already set above because the library wants one for each iteration, so the
            // library's own mean includes it.
            if (restartIfOver()) continue;
            times.push_back(s * 1e3);
            cpuTimes.push_back(cpu);
            const RenderStats& stats = view.SceneStats();
            // Draw calls cover scene and HUD, but triangles the scene alone. BM_CityFrame adds the
            // HUD's triangles, so the two triangle figures do not compare directly.
            draws += stats.drawCalls + view.HudDrawCalls();
            hudDraws += view.HudDrawCalls();
            tris += stats.triangles;
            instances += stats.instances;
            culled += stats.culledInstances;
        }
        // The engine was given the bot's address, and the bot, declared after the session, is
        // destroyed first; it has to leave the engine while both exist.
        session.engine().RemoveSystem(&bot);
        // Copied out while the session lives, since view refers into it.
        resolutionScale = view.Quality().resolutionScale;
        shadows = view.Quality().shadows;
    }
    std::filesystem::remove_all(dir);
    // Restarts can leave fewer than 600 samples; the floor of 1 keeps the averages from dividing
    // by zero if none is left.
    const double frames = std::max<double>(1, static_cast<double>(times.size()));
    state.counters["median_ms"] = Percentile(times, 0.5);
    state.counters["p99_ms"] = Percentile(times, 0.99);
    // Can exceed median_ms, as threads running side by side add up.
    state.counters["cpu_all_threads_ms"] = Percentile(cpuTimes, 0.5);
    state.counters["draw_calls"] = draws / frames;
    state.counters["hud_draw_calls"] = hudDraws / frames;
    state.counters["triangles"] = tris / frames;
    state.counters["instances"] = instances / frames;
    state.counters["culled"] = culled / frames;
    state.counters["resolution_scale"] = resolutionScale;  // the preset as applied
    state.counters["shadows"] = shadows ? 1 : 0;
}
BENCHMARK(BM_GamePlayFrame)
    ->ArgName("lowest")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ms::Log::SetStderr(false);
    if (!ms::gfx::Window::DisplayAvailable()) {
        std::puts("bench_render: skipped, no display (run under xvfb-run)");
        return 0;
    }
    std::string error;
    ms::gfx::WindowOptions options;
    options.vsync = false;
    // Each step runs only if the one before succeeded, so a null ui stands for a failure of any of
    // the three, and error is printed as the reason. The objects are destroyed in reverse, the
    // window last.
    auto window = ms::gfx::Window::Create(options, error);
    auto renderer = window ? ms::gfx::Renderer::Create(error) : nullptr;
    auto ui = renderer ? ms::gfx::UiRenderer::Create("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", error) : nullptr;
    if (!ui) {
        std::printf("bench_render: skipped, %s\n", error.c_str());
        return 0;
    }
    gWindow = window.get();
    gRenderer = renderer.get();
    gUi = ui.get();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

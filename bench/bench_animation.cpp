// Animator costs per frame: many animated objects stepping and posing at 60 Hz.

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/animation/AnimatorController.h"
#include "platform/animation/AnimatorRuntime.h"

namespace ms {
namespace {

// Times three costs of one animation controller: stepping many runtimes, posing them, and loading
// the controller from JSON. Robot() loads the file on first use and keeps the result until the
// program ends, so it outlives the runtimes built from it. The first two benchmarks create and
// configure their runtimes before the timed loop, and a CountingSink takes the events and root
// motion that Update reports.
const AnimatorController& Robot() {
    static const std::unique_ptr<AnimatorController> controller = [] {
        std::string error;
        auto c = AnimatorController::Load(MECHSHIFT_SOURCE_DATA_DIR "/animators/TestRobot.json", &error);
        // Throwing here leaves the static unset, so a null controller is never dereferenced below.
        if (!c) throw std::runtime_error(error);
        return c;
    }();
    return *controller;
}

class CountingSink : public AnimationEventSink {
public:
    void OnAnimationEvent(std::string_view, const AnimationEventArg&) override { ++events; }
    void OnRootMotion(const Vec3& delta, float) override { distance += delta.z; }
    long events = 0;
    float distance = 0;
};

// Walking robots with the arm layer on: each frame every layer steps and footstep events fire.
void BM_UpdateWalkingRobots(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<AnimatorRuntime> robots(n, AnimatorRuntime(Robot()));
    for (int i = 0; i < n; ++i) {
        robots[i].SetBool("Walk", true);
        // Alternates 0 and 1, so with 1000 robots 500 run in each mode.
        robots[i].SetInteger("Mode", i % 2);
        robots[i].SetLayerWeight(1, 1.0f);
    }
    CountingSink sink;
    for (auto _ : state) {
        for (AnimatorRuntime& robot : robots) {
            robot.SetFloat("Fwd", 0.3f);  // game code sets a parameter or two every frame
            robot.Update(1.0f / 60.0f, sink);
        }
    }
    benchmark::DoNotOptimize(sink.distance);
    state.counters["animators"] = n;
    // Mean over frames for the whole group of robots, not per robot.
    state.counters["events/frame"] = static_cast<double>(sink.events) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_UpdateWalkingRobots)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_SamplePose(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<AnimatorRuntime> robots(n, AnimatorRuntime(Robot()));
    CountingSink sink;
    for (int i = 0; i < n; ++i) {
        robots[i].SetBool("Walk", true);
        robots[i].SetInteger("Mode", 1);
        robots[i].SetLayerWeight(1, 0.5f);
        // Spreads the robots over time so they are not posed at one instant: robot 0 advances 0 s,
        // robot 99 advances 0.99 s, and robot 100 starts again at 0.
        robots[i].Update(0.01f * static_cast<float>(i % 100), sink);
    }
    // Shared by the calls below, so storage gained for one robot can serve the next.
    std::vector<PartPose> pose;
    for (auto _ : state) {
        for (const AnimatorRuntime& robot : robots) {
            robot.SamplePose(pose);
            benchmark::DoNotOptimize(pose.data());
        }
    }
    state.counters["animators"] = n;
}
BENCHMARK(BM_SamplePose)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_ParseController(benchmark::State& state) {
    for (auto _ : state) {
        std::string error;
        // Reading the file is part of the timed work, as is freeing the controller at the end of
        // each pass.
        auto c = AnimatorController::Load(MECHSHIFT_SOURCE_DATA_DIR "/animators/TestRobot.json", &error);
        benchmark::DoNotOptimize(c.get());
    }
}
BENCHMARK(BM_ParseController)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ms

BENCHMARK_MAIN();

// Engine core costs per frame: many per-frame hooks, and many pending delayed calls and waits.

#include <benchmark/benchmark.h>

#include "platform/core/Bind.h"
#include "platform/core/Engine.h"

namespace ms {
namespace {

class Spinner : public Component {
    MS_COMPONENT(Spinner, Component)
public:
    static void Bind(TypeBuilder<Spinner>& t) { t.Method("Tick", &Spinner::Tick); }
    void Update() override { angle += 1.0f; }
    void Tick() { angle = 0.0f; }
    Sequence Sleep() { co_await Wait(1e9); }
    float angle = 0.0f;
};

// Components with no per-frame hook: they cost nothing per frame however many there are.
class Sleeper : public Component {
    MS_COMPONENT(Sleeper, Component)
public:
    static void Bind(TypeBuilder<Sleeper>& t) { t.Method("Tick", &Sleeper::Tick); }
    void Tick() {}
    Sequence Sleep() { co_await Wait(1e9); }
};

void BM_FrameWithUpdateHooks(benchmark::State& state) {
    RegisterComponent<Spinner>();
    Engine engine(1);
    Scene& scene = engine.NewScene("Bench");
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) scene.CreateObject("o")->AddComponent<Spinner>();
    engine.Frame(1.0 / 60.0);  // starts
    for (auto _ : state) engine.Frame(1.0 / 60.0);
    state.counters["components"] = n;
}
BENCHMARK(BM_FrameWithUpdateHooks)->Arg(10000)->Unit(benchmark::kMicrosecond)->Repetitions(9)
    ->ReportAggregatesOnly(true);

// An empty frame against a frame with `n` pending delayed calls and `n` suspended waits far in the
// future: the difference is what pending entries cost per frame.
void BM_FrameWithPendingEntries(benchmark::State& state) {
    RegisterComponent<Sleeper>();
    Engine engine(1);
    Scene& scene = engine.NewScene("Bench");
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        auto* s = scene.CreateObject("o")->AddComponent<Sleeper>();
        s->Invoke("Tick", 1e6f + static_cast<float>(i));
        s->StartSequence(s->Sleep());
    }
    engine.Frame(1.0 / 60.0);
    for (auto _ : state) engine.Frame(1.0 / 60.0);
    state.counters["pendingCalls"] = static_cast<double>(engine.Sched().PendingCount());
}
BENCHMARK(BM_FrameWithPendingEntries)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond)->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace ms

BENCHMARK_MAIN();

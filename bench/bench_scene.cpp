// Scene loading: reading, checking and building a generated scene of 5,000 objects.
// Target: at most 150 ms for the whole of it.

#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/scene/SceneLoader.h"

namespace ms {
namespace {

// The fields cover several kinds of value for the loader to convert: numbers, text, a vector,
// references to an object and to a component, and a list of references.
class BenchUnit : public Component {
    MS_COMPONENT(BenchUnit, Component)
public:
    // These names are the keys MakeScene writes under "fields"; renaming one means changing both.
    static void Bind(TypeBuilder<BenchUnit>& t) {
        t.Field("health", &BenchUnit::health)
         .Field("speed", &BenchUnit::speed)
         .Field("title", &BenchUnit::title)
         .Field("offset", &BenchUnit::offset)
         .Field("target", &BenchUnit::target)
         .Field("buddy", &BenchUnit::buddy)
         .Field("path", &BenchUnit::path);
    }
    int health = 0;
    float speed = 0;
    std::string title;
    Vec3 offset;
    Ref<GameObject> target;
    Ref<BenchUnit> buddy;
    std::vector<Ref<GameObject>> path;
};

// MakeScene writes owner on arms and parts but tint on the arms alone, so the parts leave a bound
// field out.
class BenchChild : public Component {
    MS_COMPONENT(BenchChild, Component)
public:
    static void Bind(TypeBuilder<BenchChild>& t) { t.Field("owner", &BenchChild::owner).Field("tint", &BenchChild::tint); }
    Ref<BenchUnit> owner;
    Color tint;
};

// Groups of 20 objects: a root with a unit, 4 arms below it and 15 parts below the arms.
std::string MakeScene(int groups) {
    std::string s = "{\"objects\": [\n";
    for (int g = 0; g < groups; ++g) {
        const std::string root = "/G" + std::to_string(g);
        // Wraps round, so with 250 groups G249 points back to G0. The other groups point to one
        // further on in the text, so a reference can name an object that has not been read yet.
        const std::string next = "/G" + std::to_string((g + 1) % groups);
        s += g ? ",\n" : "";
        s += "{\"name\": \"G" + std::to_string(g) + "\", \"position\": [" + std::to_string(g) + ", 0, 0], \"components\": [";
        s += "{\"type\": \"BenchUnit\", \"fields\": {\"health\": 100, \"speed\": 2.5, \"title\": \"unit\", "
             "\"offset\": [0, 1, 0], \"target\": \"" + next + "\", \"buddy\": \"" + next + "\", \"path\": [\"" +
             root + "/A0\", \"" + root + "/A1/P2\", \"" + next + "\"]}}],\n \"children\": [";
        for (int a = 0; a < 4; ++a) {
            const std::string arm = root + "/A" + std::to_string(a);
            s += a ? ", " : "";
            s += "{\"name\": \"A" + std::to_string(a) + "\", \"rotation\": [0, 90, 0], \"components\": [{\"type\": "
                 "\"BenchChild\", \"fields\": {\"owner\": \"" + root + "\", \"tint\": \"#ff8000\"}}], \"children\": [";
            // Three arms get 4 parts and the last gets 3, which makes 15, and 1 + 4 + 15 = 20
            // objects a group.
            for (int p = 0; p < (a == 3 ? 3 : 4); ++p) {
                s += p ? ", " : "";
                s += "{\"name\": \"P" + std::to_string(p) + "\", \"components\": [{\"type\": \"BenchChild\", "
                     "\"fields\": {\"owner\": \"" + root + "\"}}, {\"type\": \"BenchUnit\", \"fields\": {\"target\": \"" +
                     arm + "\", \"health\": " + std::to_string(p) + "}}]}";
            }
            s += "]}";
        }
        s += "]}";
    }
    s += "\n]}\n";
    return s;
}

void BM_LoadScene5000(benchmark::State& state) {
    // The scene text names components by type, so both types are registered before the first load.
    RegisterComponent<BenchUnit>();
    RegisterComponent<BenchChild>();
    Engine engine;
    // 250 groups of 20 make the 5,000 objects. The text is built once, outside the timed loop.
    const std::string text = MakeScene(250);
    std::size_t objects = 0;
    for (auto _ : state) {
        std::string error;
        auto blueprint = SceneLoader::PrepareText(text, "bench.json", "Bench", error);
        if (!blueprint) {
            state.SkipWithError(error.c_str());
            break;
        }
        auto scene = SceneLoader::Build(*blueprint, -1, error);
        objects = scene->Objects().size();
        benchmark::DoNotOptimize(scene.get());
        // Destroying the scene is kept out of the figure. The blueprint goes at the end of the
        // iteration, after timing has resumed, so its release is counted.
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(objects);
    state.counters["KiB"] = static_cast<double>(text.size()) / 1024.0;
}
BENCHMARK(BM_LoadScene5000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ms

BENCHMARK_MAIN();

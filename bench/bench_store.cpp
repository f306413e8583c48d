/*
 * Measures how many integers a second a PrefsStore writes and reads, on a fresh folder under the
 * system's temporary directory. Both benchmarks declare the BenchDir ahead of the store, so the
 * store is destroyed first and its folder removed after it. The write benchmark overwrites a ring
 * of 64 keys; the read benchmark fills its keys untimed and then walks through them in turn.
 */
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/services/PrefsStore.h"

namespace {

// A private folder for one benchmark, removed afterwards.
class BenchDir {
public:
    BenchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ms-bench-store-XXXXXX").string();
        // mkdtemp fills in the X's in place; path_ is set only if the folder was made.
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~BenchDir() {
        // The overload with an error code reports a failed removal without throwing, which a
        // destructor must not do.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

std::vector<std::string> Keys(int n) {
    std::vector<std::string> keys;
    for (int i = 0; i < n; ++i) keys.push_back("Level" + std::to_string(i) + "BestTime");
    return keys;
}

// Each write is one committed, fsynced transaction: this is the cost a checkpoint save pays.
void BM_DurableWrite(benchmark::State& state) {
    ms::Log::SetStderr(false);
    BenchDir dir;
    ms::PrefsStore store;
    if (!store.Open(dir.Path())) {
        state.SkipWithError("store did not open");
        return;
    }
    const std::vector<std::string> keys = Keys(64);
    int value = 0;
    for (auto _ : state) {
        // Write 64 returns to key 0 with value 64, so an overwrite does not repeat the stored
        // value.
        store.WriteInt(keys[static_cast<std::size_t>(value) % keys.size()], value);
        ++value;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["writes_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate);
}
// Wall time, since waiting for the disk uses no processor time.
BENCHMARK(BM_DurableWrite)->UseRealTime()->MinTime(1.0);

void BM_Read(benchmark::State& state) {
    ms::Log::SetStderr(false);
    BenchDir dir;
    ms::PrefsStore store;
    store.Open(dir.Path());
    const std::vector<std::string> keys = Keys(static_cast<int>(state.range(0)));
    for (std::size_t i = 0; i < keys.size(); ++i) store.WriteInt(keys[i], static_cast<int>(i));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.ReadInt(keys[i], -1));
        i = (i + 1) % keys.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["reads_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Read)->Arg(16)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();

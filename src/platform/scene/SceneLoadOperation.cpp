/*
 * Carries one scene load through two background threads that run one after the other, and merges
 * their progress into a single value. The worker turns the file into a blueprint, TakeBlueprint
 * hands that over, and StartPreparing runs the later work on the second thread. Results cross
 * threads through flags stored with release order after the data is written. Both threads use this
 * object, so they are joined before it goes away.
 */
#include "platform/scene/SceneLoadOperation.h"

#include <algorithm>

#include "platform/scene/SceneLoader.h"

namespace ms {

SceneLoadOperation::SceneLoadOperation(std::string sceneName, int buildIndex, std::string file)
    : sceneName_(std::move(sceneName)), buildIndex_(buildIndex), file_(std::move(file)) {}

// May block until running work ends. Destroying a std::thread that is still joinable would
// terminate the program.
SceneLoadOperation::~SceneLoadOperation() { Join(); }

void SceneLoadOperation::Start(TemplateLookup templates) {
    // Set before the thread starts, so the worker can read it without a lock.
    templates_ = std::move(templates);
    worker_ = std::thread([this] {
        blueprint_ = SceneLoader::Prepare(file_, sceneName_, workerError_, &progress_, &templates_);
        workerDone_.store(true, std::memory_order_release);
    });
}

void SceneLoadOperation::Join() {
    if (worker_.joinable()) worker_.join();
    if (preparer_.joinable()) preparer_.join();
}

namespace {

void StoreMax(std::atomic<float>& slot, float value) {
    float seen = slot.load(std::memory_order_relaxed);
    // A failed exchange reloads `seen`, so the loop ends once this value is stored or another
    // thread has stored one at least as large.
    while (value > seen && !slot.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {
    }
}

// The scene loader's reading ends at 0.9 of its own scale (see SceneLoader::Prepare).
constexpr float kReadEnd = 0.9f;

}  // namespace

float SceneLoadOperation::progress() const {
    float now = 1.0f;
    if (!ready_.load(std::memory_order_relaxed)) {
        // Reading at 0.45 of its 0.9 gives 0.3 * 0.5 = 0.15. Once built, half the preparations
        // give 0.3 + 0.1 + 0.55 * 0.5 = 0.675. Finished preparations reach 0.95, and only ready_
        // gives 1.
        now = kReadShare * std::min(1.0f, progress_.load(std::memory_order_relaxed) / kReadEnd);
        if (built_.load(std::memory_order_relaxed)) {
            now += kBuildShare + kPrepareShare * std::clamp(prepared_.load(std::memory_order_relaxed), 0.0f, 1.0f);
        }
    }
    StoreMax(shown_, now);
    return shown_.load(std::memory_order_relaxed);
}

void SceneLoadOperation::StartPreparing(std::vector<BackgroundWork> work) {
    Join();
    preparer_ = std::thread([this, work = std::move(work)] {
        const float parts = static_cast<float>(work.size());
        for (std::size_t i = 0; i < work.size(); ++i) {
            const float before = static_cast<float>(i);
            work[i]([this, before, parts](float fraction) {
                // With four pieces of work, the second one half done gives (1 + 0.5) / 4 = 0.375.
                // An empty list never gets here, so there is no division by zero.
                StoreMax(prepared_, (before + std::clamp(fraction, 0.0f, 1.0f)) / parts);
            });
            // Counts the piece as complete even if it never reported a fraction.
            StoreMax(prepared_, (before + 1.0f) / parts);
        }
        preparedDone_.store(true, std::memory_order_release);
    });
}

std::unique_ptr<SceneBlueprint> SceneLoadOperation::TakeBlueprint() {
    Join();
    if (!blueprint_) error_ = workerError_;
    return std::move(blueprint_);
}

void SceneLoadOperation::Finish(bool switched, std::string error) {
    switched_ = switched;
    if (!error.empty()) error_ = std::move(error);
    if (switched) MarkReady();
    // Stored last, so whoever sees isDone() also sees the final switched_ and error_.
    done_.store(true, std::memory_order_release);
}

}  // namespace ms

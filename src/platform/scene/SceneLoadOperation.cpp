#include "platform/scene/SceneLoadOperation.h"

#include "platform/scene/SceneLoader.h"

namespace ms {

SceneLoadOperation::SceneLoadOperation(std::string sceneName, int buildIndex, std::string file)
    : sceneName_(std::move(sceneName)), buildIndex_(buildIndex), file_(std::move(file)) {}

SceneLoadOperation::~SceneLoadOperation() { Join(); }

void SceneLoadOperation::Start(TemplateLookup templates) {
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

void SceneLoadOperation::StartPreparing(std::vector<std::function<void()>> work) {
    Join();
    preparer_ = std::thread([this, work = std::move(work)] {
        for (const std::function<void()>& w : work) w();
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
    if (switched) progress_.store(1.0f, std::memory_order_relaxed);
    done_.store(true, std::memory_order_release);
}

}  // namespace ms

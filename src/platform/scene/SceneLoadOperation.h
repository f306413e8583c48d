#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/core/Sequence.h"
#include "platform/scene/Blueprint.h"

namespace ms {

// A scene load in the background: the file is read and checked on a loading thread; the objects are
// made on the main thread at a frame boundary once that is done, then the systems' preparations for
// the scene (the walkable mesh, say) run on the loading thread, and the switch happens at a frame
// boundary after they finish. Progress is
// real work done, not game time, so it advances at time scale 0 too. A load that fails or is replaced
// by a newer one ends (isDone) without switching.
class SceneLoadOperation : public AsyncOperation {
public:
    SceneLoadOperation(std::string sceneName, int buildIndex, std::string file);
    ~SceneLoadOperation() override;
    SceneLoadOperation(const SceneLoadOperation&) = delete;
    SceneLoadOperation& operator=(const SceneLoadOperation&) = delete;

    bool isDone() const override { return done_.load(std::memory_order_acquire); }
    float progress() const override { return progress_.load(std::memory_order_relaxed); }

    const std::string& sceneName() const { return sceneName_; }
    int buildIndex() const { return buildIndex_; }
    // After isDone: whether the scene became active, and why not.
    bool switched() const { return switched_; }
    const std::string& error() const { return error_; }

private:
    friend class SceneManager;

    // Prepares on a loading thread, with templates and assets looked up in `templates`.
    void Start(TemplateLookup templates);
    bool WorkerFinished() const { return workerDone_.load(std::memory_order_acquire); }
    // Main thread, once the worker finished: the checked scene (null on error) and the error.
    std::unique_ptr<SceneBlueprint> TakeBlueprint();
    void Finish(bool switched, std::string error);
    void Join();
    // The second phase: the systems' work for the built scene.
    void StartPreparing(std::vector<std::function<void()>> work);
    bool PreparingFinished() const { return preparedDone_.load(std::memory_order_acquire); }

    std::string sceneName_;
    int buildIndex_;
    std::string file_;
    TemplateLookup templates_;
    std::thread worker_;
    std::atomic<float> progress_{0.0f};
    std::atomic<bool> workerDone_{false};
    std::thread preparer_;
    std::atomic<bool> preparedDone_{false};
    std::atomic<bool> done_{false};
    bool cancelled_ = false;
    int boundaries_ = 0;  // frame boundaries passed since the load began
    bool finishShown_ = false;  // a frame boundary has passed since the worker was seen done
    bool switched_ = false;
    std::unique_ptr<SceneBlueprint> blueprint_;  // written by the worker before workerDone_
    std::string workerError_;
    std::string error_;
};

}  // namespace ms

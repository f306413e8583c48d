/*
 * Resolves a scene name or build index to a file, has it read and built, and hands the result to
 * the engine. A blocking load does all of that in one call, and only the switch may wait in
 * waiting_. A background load starts in background_, and EndFrame moves it on at frame boundaries:
 * its scene is built, held in preparing_ while other systems work on it, then held in ready_ until
 * the switch. preparing_ and ready_ have room for one load each, and a newer load that gets past
 * its checks finishes older background loads as replaced. The reason for a failure is kept in
 * lastError_.
 */
#include "platform/scene/SceneManager.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/Log.h"
#include "platform/core/DataFile.h"
#include "platform/scene/SceneLoader.h"

namespace ms {
namespace {

// Names are appended to out as they pass, so a failure can leave the first few behind; the
// constructor clears the list for that reason.
bool ReadBuildList(const std::string& dataDir, std::vector<std::string>& out, std::string& error) {
    const std::string file = (std::filesystem::path(dataDir) / "build.json").string();
    nlohmann::json doc;
    if (!DataFile::Read(file, doc, error)) return false;
    const auto scenes = doc.is_object() ? doc.find("scenes") : doc.end();
    if (!doc.is_object() || scenes == doc.end() || !scenes->is_array()) {
        error = file + ": expected {\"scenes\": [\"Name\", ...]}";
        return false;
    }
    // Only keys that begin with // are let through as notes: "//order" passes, while "scene" is
    // refused.
    for (const auto& [key, value] : doc.items()) {
        if (key != "scenes" && key.rfind("//", 0) != 0) {
            error = file + ": unknown key \"" + DataFile::Printable(key, 60) + "\" (expected scenes)";
            return false;
        }
    }
    for (std::size_t i = 0; i < scenes->size(); ++i) {
        const auto& s = (*scenes)[i];
        if (!s.is_string() || s.get<std::string>().empty()) {
            error = file + ": scenes[" + std::to_string(i) + "]: expected a scene name, got " + DataFile::Shown(s);
            return false;
        }
        // The name picks scenes/NAME.json, so it may not lead into another folder.
        if (const std::string& name = s.get_ref<const std::string&>();
            name.find_first_of("/\\") != std::string::npos || name == "." || name == "..") {
            error = file + ": scenes[" + std::to_string(i) + "]: \"" + DataFile::Printable(name, 60) +
                    "\" is not a scene name (it names scenes/NAME.json, so no / or ..)";
            return false;
        }
        // BuildIndexOf returns the first match, so names must be unique for an index to survive
        // the round trip. In ["A", "B", "A"], index 2 would name A, yet A would give index 0.
        if (std::find(out.begin(), out.end(), s.get<std::string>()) != out.end()) {
            error = file + ": scenes[" + std::to_string(i) + "]: \"" + DataFile::Printable(s.get<std::string>(), 60) + "\" is listed twice";
            return false;
        }
        out.push_back(s.get<std::string>());
    }
    return true;
}

}  // namespace

SceneManager::SceneManager(Engine& engine, std::string dataDir)
    : engine_(engine), dataDir_(std::move(dataDir)) {
    engine_.AddSystem(this);  // also makes it the engine's SceneManager
    // Construction goes on with an empty list. The message stays in buildListError_, which Locate
    // and NameAt test first, so each later load fails with it, even a load by name.
    if (!ReadBuildList(dataDir_, buildList_, buildListError_)) buildList_.clear();
}

// Unfinished operations are finished here because callers share them and would otherwise wait for
// an outcome that never comes. Join comes first so that no work is still running when the outcome
// is set.
SceneManager::~SceneManager() {
    engine_.RemoveSystem(this);
    for (auto& op : background_) {
        op->Join();
        if (!op->isDone()) op->Finish(false, "scene loading stopped: the scene manager closed");
    }
    if (readyOp_ && !readyOp_->isDone()) readyOp_->Finish(false, "scene loading stopped: the scene manager closed");
    if (preparingOp_) {
        preparingOp_->Join();
        if (!preparingOp_->isDone()) preparingOp_->Finish(false, "scene loading stopped: the scene manager closed");
    }
}

SceneManager* SceneManager::Find() {
    return Engine::HasCurrent() ? Engine::Current().Services().Find<SceneManager>() : nullptr;
}
// Precondition: HasCurrent() is true, since the pointer is dereferenced untested.
SceneManager& SceneManager::Current() { return *Find(); }
bool SceneManager::HasCurrent() { return Find() != nullptr; }
std::string SceneManager::LastError() {
    const SceneManager* manager = Find();
    return manager ? manager->lastError_ : std::string();
}

// Returns false in every case so that callers can write return Fail(...). The message is logged
// before it is moved from.
bool SceneManager::Fail(std::string message) {
    // At start the program reports the message itself; later the running game goes on and logs it.
    if (engine_.ActiveScene()) Log::Write(message);
    lastError_ = std::move(message);
    return false;
}

std::string SceneManager::SceneNameAt(int buildIndex) const {
    if (buildIndex < 0 || buildIndex >= SceneCount()) return {};
    return buildList_[static_cast<std::size_t>(buildIndex)];
}

// A scene outside the build list can still be loaded by name, as Locate looks only for its file;
// it then carries index -1.
int SceneManager::BuildIndexOf(std::string_view name) const {
    auto it = std::find(buildList_.begin(), buildList_.end(), name);
    return it == buildList_.end() ? -1 : static_cast<int>(it - buildList_.begin());
}

std::string SceneManager::ActiveSceneName() const {
    const Scene* s = engine_.ActiveScene();
    return s ? s->name() : std::string();
}

// Repeats the name rules of the build list because names also arrive straight from callers. "Boss"
// becomes DIR/scenes/Boss.json.
bool SceneManager::Locate(std::string_view name, std::string& file) {
    if (!buildListError_.empty()) return Fail(buildListError_);
    if (name.empty() || name.find_first_of("/\\") != std::string_view::npos || name == "." || name == "..") {
        return Fail("scene name \"" + std::string(name) + "\" is not usable (no slashes)");
    }
    file = (std::filesystem::path(dataDir_) / "scenes" / (std::string(name) + ".json")).string();
    // With an error code, a path that cannot be examined counts as not found instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return Fail(file + ": scene \"" + std::string(name) + "\" not found");
    return true;
}

bool SceneManager::NameAt(int buildIndex, std::string& name) {
    if (!buildListError_.empty()) return Fail(buildListError_);
    if (buildIndex < 0 || buildIndex >= SceneCount()) {
        return Fail("no scene at build index " + std::to_string(buildIndex) + " (the build list has " +
                    std::to_string(SceneCount()) + ")");
    }
    name = buildList_[static_cast<std::size_t>(buildIndex)];
    return true;
}

bool SceneManager::LoadScene(int buildIndex) {
    std::string name;
    return NameAt(buildIndex, name) && LoadScene(name);
}

// All steps that can fail come before CancelBackgroundLoads, so a failed load leaves running
// background loads and a waiting scene as they were.
bool SceneManager::LoadScene(std::string_view name) {
    std::string file, error;
    if (!Locate(name, file)) return false;
    const TemplateLookup templates = SceneLoader::LoadedIn(engine_);
    auto blueprint = SceneLoader::Prepare(file, std::string(name), error, nullptr, &templates);
    if (!blueprint) return Fail(error);
    auto scene = SceneLoader::Build(*blueprint, BuildIndexOf(name), error, &templates);
    if (!scene) return Fail(error);
    CancelBackgroundLoads();
    if (engine_.InFrame()) {
        // A second load in the same frame overwrites the first here, so the last one wins.
        waiting_ = std::move(scene);  // game code is on the stack: switch at the boundary
    } else {
        // A scene still waiting from an earlier frame call would otherwise replace this one at the
        // next boundary.
        waiting_.reset();
        Switch(std::move(scene));
    }
    return true;
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    std::string name;
    if (!NameAt(buildIndex, name)) {
        // Failure also yields an operation, already finished with the message, so callers never
        // get a null pointer.
        auto op = std::make_shared<SceneLoadOperation>("", buildIndex, "");
        op->Finish(false, lastError_);
        return op;
    }
    return LoadSceneAsync(name);
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    std::string file;
    auto op = std::make_shared<SceneLoadOperation>(std::string(name), BuildIndexOf(name), "");
    if (!Locate(name, file)) {
        op->Finish(false, lastError_);
        return op;
    }
    CancelBackgroundLoads();
    op->file_ = file;
    op->Start(SceneLoader::LoadedIn(engine_));
    background_.push_back(op);
    return op;
}

// Replaced operations are finished at once but stay in background_; EndFrame removes them later
// and discards their blueprints. The cancelled_ flag keeps a second replacement from finishing
// them again.
void SceneManager::CancelBackgroundLoads() {
    for (auto& op : background_) {
        if (!op->cancelled_) {
            op->cancelled_ = true;
            op->Finish(false, "replaced by a newer scene load");
        }
    }
    DropPreparing();
    DropReady();
}

void SceneManager::DropReady() {
    if (readyOp_ && !readyOp_->isDone()) readyOp_->Finish(false, "replaced by a newer scene load");
    ready_.reset();
    readyOp_.reset();
}

// The operation is marked before it is moved into readyOp_, as op is null afterwards.
void SceneManager::MakeReady(std::unique_ptr<Scene> scene, std::shared_ptr<SceneLoadOperation> op) {
    DropReady();
    op->MarkReady();
    ready_ = std::move(scene);
    readyOp_ = std::move(op);
}

// Needs ready_ and readyOp_ both set. Moving ready_ leaves it null, so the two tests in EndFrame
// cannot switch to the same scene twice.
void SceneManager::SwitchReady() {
    Switch(std::move(ready_));
    readyOp_->Finish(true, "");
    readyOp_.reset();
}

void SceneManager::DropPreparing() {
    if (preparingOp_ && !preparingOp_->isDone()) preparingOp_->Finish(false, "replaced by a newer scene load");
    preparing_.reset();
    preparingOp_.reset();  // the last owner waits for its preparations to end
}

void SceneManager::Switch(std::unique_ptr<Scene> scene) { engine_.SetScene(std::move(scene)); }

void SceneManager::EndFrame() {
    // Ready at an earlier boundary: the frame since has shown the load complete.
    if (ready_) SwitchReady();
    // In lockstep the work is waited for one boundary before the switch.
    const int dueAt = std::max(1, lockstepFrames_ - 1);
    for (std::size_t i = 0; i < background_.size();) {
        // This copy keeps the operation alive after it is erased from the list below.
        std::shared_ptr<SceneLoadOperation> op = background_[i];
        bool due = false;
        if (lockstepFrames_ > 0) {
            due = ++op->boundaries_ >= dueAt;
        } else {
            // One frame runs with the worker done before the build, so a loading bar on screen
            // gets to show how far the load got even when it all happened between two frames.
            due = op->finishShown_;
            // due was read before this update, so a worker first seen finished at one boundary is
            // built at the next one at the earliest, unless the timeline decides otherwise.
            op->finishShown_ = op->WorkerFinished();
            // A replaced load builds nothing, so only the live one keeps to the timeline.
            if (timeline_ && !op->cancelled_) due = timeline_->Lands(LoadStage::Built, due);
        }
        if (!due) {
            ++i;
            continue;
        }
        // After the erase, i already points at the next operation, so the paths below continue
        // without adding to it.
        background_.erase(background_.begin() + static_cast<std::ptrdiff_t>(i));
        std::unique_ptr<SceneBlueprint> blueprint = op->TakeBlueprint();
        if (op->cancelled_) continue;
        // Starts with the operation's own error, which is what gets reported when there is no
        // blueprint; a failing build supplies its own.
        std::string error = op->error();
        std::unique_ptr<Scene> scene = blueprint ? SceneLoader::Build(*blueprint, op->buildIndex(), error, &op->templates_) : nullptr;
        if (!scene) {
            // Written directly rather than through Fail, which stays silent in the log while no
            // scene is active.
            Log::Write(error);
            lastError_ = error;
            op->Finish(false, error);
            continue;
        }
        op->MarkBuilt();
        std::vector<BackgroundWork> work = engine_.BackgroundWorkFor(*scene);
        DropPreparing();
        if (work.empty()) {
            MakeReady(std::move(scene), op);
            continue;
        }
        op->StartPreparing(std::move(work));
        preparing_ = std::move(scene);
        preparingOp_ = op;
        // Replays need the switch on the same frame every run: in lockstep the boundary waits.
        if (lockstepFrames_ > 0) op->Join();
    }
    bool prepared = preparing_ && preparingOp_->PreparingFinished();
    if (preparing_ && lockstepFrames_ == 0 && timeline_) prepared = timeline_->Lands(LoadStage::Ready, prepared);
    if (prepared) {
        // A timeline may land this stage before the work has ended, so the boundary waits for it
        // here.
        preparingOp_->Join();
        std::shared_ptr<SceneLoadOperation> op = std::move(preparingOp_);
        MakeReady(std::move(preparing_), std::move(op));
    }
    // A lockstep of one frame has no frame between the work and the switch.
    if (ready_ && lockstepFrames_ == 1) SwitchReady();
    if (waiting_) Switch(std::move(waiting_));
}

}  // namespace ms

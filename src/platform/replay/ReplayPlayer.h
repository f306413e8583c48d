#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/replay/ReplayFile.h"
#include "platform/scene/SceneManager.h"

namespace ms {

// Plays a replay's events back into the engine where they were recorded: script steps before their
// frame, input in the frame's input phase (in the autoplayer's place), scene-switch input at the
// switch, and background loads landing on their recorded boundaries. The live sources (devices, the
// autoplayer) must stay off meanwhile. A run looks like
//     ReplayPlayer player(engine, replay, &scenes, steps);
//     engine.AddSystem(&player);
//     while (!player.Done()) {
//         const double dt = player.BeginFrame();
//         engine.Frame(dt);
//         player.EndFrame();
//     }
//     player.Finish();
class ReplayPlayer final : public EngineSystem, public LoadTimeline {
public:
    // Runs a script step; false with the reason when it cannot.
    using StepRunner = std::function<bool(const nlohmann::json& step, std::string& error)>;

    ReplayPlayer(const Replay& replay, SceneManager* scenes, StepRunner steps = {});
    ~ReplayPlayer() override;

    // Applies what comes before the next frame; returns its frame step.
    double BeginFrame();
    void EndFrame();
    // The steps recorded after the last frame.
    void Finish();
    bool Done() const { return frame_ >= replay_.frames; }
    std::int64_t Frame() const { return frame_; }
    // Events that found nothing to work on (a button path that named no button): the run has gone
    // another way than the recording. The first is said in the log.
    int Misses() const { return misses_; }

    SystemSlot Slot() const override { return SystemSlot::Player; }
    void Input() override;
    void SceneUnloading(Scene& old) override;
    bool Lands(LoadStage stage, bool finished) override;

private:
    void Apply(ReplayEvent::At at);
    void ApplyOne(const ReplayEvent& e);
    void Miss(const ReplayEvent& e, const std::string& why);

    const Replay& replay_;
    SceneManager* scenes_;
    StepRunner steps_;
    std::int64_t frame_ = 0;
    std::size_t begin_ = 0, end_ = 0;  // this frame's events
    std::size_t nextLoad_ = 0;         // the next load event not yet landed
    double dt_ = 1.0 / 60.0;
    bool inFrame_ = false;
    int misses_ = 0;
};

}  // namespace ms

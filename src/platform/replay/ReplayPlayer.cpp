/*
 * Plays a recorded event list back into the engine, frame by frame. BeginFrame picks out the run
 * of events that belong to the current frame, applies the script steps and returns the frame step;
 * the engine's callbacks then apply the input and scene-switch events, and EndFrame applies what
 * is left and moves on. Load events take a separate path: Lands follows them with its own index.
 * The replay is held by reference, so it must outlive the player.
 */
#include "platform/replay/ReplayPlayer.h"

#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/InputTape.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"

namespace ms {

using At = ReplayEvent::At;
using Kind = ReplayEvent::Kind;

namespace {
bool IsLoad(Kind k) { return k == Kind::LoadBuilt || k == Kind::LoadReady; }
}  // namespace

ReplayPlayer::ReplayPlayer(const Replay& replay, SceneManager* scenes, StepRunner steps)
    : replay_(replay), scenes_(scenes), steps_(std::move(steps)) {
    if (scenes_) scenes_->SetLoadTimeline(this);
    while (nextLoad_ < replay_.events.size() && !IsLoad(replay_.events[nextLoad_].kind)) ++nextLoad_;
}

ReplayPlayer::~ReplayPlayer() {
    if (scenes_) scenes_->SetLoadTimeline(nullptr);
}

double ReplayPlayer::BeginFrame() {
    // The window [begin_, end_) only moves forward, so the events must be sorted by frame.
    begin_ = end_;
    while (end_ < replay_.events.size() && replay_.events[end_].frame == frame_) ++end_;
    // A frame without a Dt event keeps the last step: with events at frames 0 and 40, frames 1 to
    // 39 run with the step from frame 0.
    for (std::size_t i = begin_; i < end_; ++i)
        if (replay_.events[i].kind == Kind::Dt) dt_ = replay_.events[i].value;
    Apply(At::Before);
    // Set only after the script steps, so an Input or SceneUnloading call they cause applies
    // nothing from this frame.
    inFrame_ = true;
    return dt_;
}

void ReplayPlayer::EndFrame() {
    // Switch-time input of a frame whose switch did not come is applied at its end all the same.
    Apply(At::Boundary);
    inFrame_ = false;
    ++frame_;
}

// After 100 frames frame_ is 100, the number the recorder gives to steps that came after its last
// EndFrame.
void ReplayPlayer::Finish() {
    begin_ = end_;
    while (end_ < replay_.events.size() && replay_.events[end_].frame == frame_) ++end_;
    Apply(At::Before);
}

void ReplayPlayer::Input() {
    if (inFrame_) Apply(At::Input);
}

void ReplayPlayer::SceneUnloading(Scene&) {
    // A switch inside the frame (not a script's blocking load before it).
    if (inFrame_ && Engine::HasCurrent() && !Engine::Current().InFrame()) Apply(At::Boundary);
}

// Says yes only when the next load event has both this frame and this stage. Whether the load has
// really finished is ignored here: the recording alone decides.
bool ReplayPlayer::Lands(LoadStage stage, bool) {
    if (nextLoad_ >= replay_.events.size()) return false;
    const ReplayEvent& e = replay_.events[nextLoad_];
    const Kind want = stage == LoadStage::Built ? Kind::LoadBuilt : Kind::LoadReady;
    if (e.frame != frame_ || e.kind != want) return false;
    // Passes the event just landed and stops at the next load event, or at the end of the list.
    do ++nextLoad_;
    while (nextLoad_ < replay_.events.size() && !IsLoad(replay_.events[nextLoad_].kind));
    return true;
}

void ReplayPlayer::Apply(At at) {
    const InputTape::Paused paused;  // what a replay does is not recorded again
    for (std::size_t i = begin_; i < end_; ++i) {
        const ReplayEvent& e = replay_.events[i];
        if (e.at != at || e.kind == Kind::Dt || IsLoad(e.kind)) continue;
        ApplyOne(e);
    }
    // Each event once: those applied are marked by moving the window's start past a leading run.
    if (at == At::Boundary) begin_ = end_;
}

void ReplayPlayer::ApplyOne(const ReplayEvent& e) {
    switch (e.kind) {
        case Kind::Axis: Input::SetAxis(e.name, static_cast<float>(e.value)); return;
        case Kind::Button: Input::SetButton(e.name, e.value != 0); return;
        case Kind::Step: {
            std::string error;
            if (!steps_) return Miss(e, "no script runner for its step");
            if (!steps_(e.step, error)) Miss(e, error);
            return;
        }
        default: break;
    }
    GameObject* object = InputTape::FindPath(e.name);
    Button* button = object ? object->GetComponent<Button>() : nullptr;
    if (!button) return Miss(e, "no button at " + e.name);
    switch (e.kind) {
        case Kind::Press: button->Press(); break;
        case Kind::Release: button->Release(); break;
        case Kind::Click: button->Click(); break;
        case Kind::Tap: button->Tap(); break;
        default: break;
    }
}

void ReplayPlayer::Miss(const ReplayEvent& e, const std::string& why) {
    if (misses_++ == 0)
        Log::Write("replay: frame " + std::to_string(e.frame) + ": " + why + "; the run no longer follows the recording");
}

}  // namespace ms

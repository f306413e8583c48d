#include "bot/Autoplayer.h"

#include <cstdio>

#include "bot/CrocTactics.h"
#include "bot/RobotTactics.h"
#include "bot/TigerTactics.h"
#include "bot/TruckTactics.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace ms {

Autoplayer::Autoplayer(std::uint32_t seed) : Autoplayer(seed, Settings{}) {}

Autoplayer::Autoplayer(std::uint32_t seed, Settings settings)
    : settings_(std::move(settings)), rng_(seed), perception_(settings_.enemySprite), pilot_(settings_.frontEnd) {
    AddTactics(std::make_unique<RobotTactics>());
    AddTactics(std::make_unique<TruckTactics>());
    // Before the croc's: the tiger fights on the croc's panel too, and is told apart by its own buttons.
    AddTactics(std::make_unique<TigerTactics>());
    AddTactics(std::make_unique<CrocTactics>());
}

Autoplayer::~Autoplayer() { hands_.ReleaseAll(); }

void Autoplayer::AddTactics(std::unique_ptr<FormTactics> tactics) {
    tactics_.push_back(std::move(tactics));
    // The form chooser heads only for forms that someone fights in.
    std::vector<std::string> names;
    for (const auto& t : tactics_) names.emplace_back(t->Name());
    chooser_.SetTactics(names);
}

void Autoplayer::SceneUnloading(Scene&) {
    hands_.ReleaseAll();
    Switch(nullptr);
    chooser_.Reset();
    pilot_.Reset();
    confirmSeen_.clear();
}

void Autoplayer::Input() {
    if (!Engine::HasCurrent() || !Engine::Current().ActiveScene()) return;
    const Scene& scene = *Engine::Current().ActiveScene();
    const BotView view = perception_.Look(scene);
    const float dt = static_cast<float>(view.time - lastTime_);
    lastTime_ = view.time;
    CountTime(scene, view, dt);

    for (const std::string& path : settings_.waitScreens) {
        const GameObject* screen = scene.FindByPath(path);
        if (screen && screen->activeInHierarchy()) {
            hands_.ReleaseAll();
            confirmSeen_.clear();
            return;
        }
    }
    // Outside a level the front end's screens lead on; they count frame time, as the menus may be
    // reached at a time scale of 0.
    if (pilot_.Step(scene, hands_, Engine::Current().Clock().unscaledTime())) {
        hands_.ReleaseAll();
        confirmSeen_.clear();
        return;
    }
    // Result screens stop game time, so the reading time there is frame time.
    if (PressWhenRead(scene, settings_.confirmButtons, settings_.readSeconds, view.time, confirmTaps_) ||
        PressWhenRead(scene, settings_.resultButtons, settings_.resultSeconds, Engine::Current().Clock().unscaledTime(),
                      resultTaps_)) {
        hands_.ReleaseAll();
        return;
    }
    confirmSeen_.clear();
    // A change of form takes the panel away; the tactics of the new form take over once it is shown.
    if (chooser_.Step(scene, view, hands_)) {
        Switch(nullptr);
        return;
    }
    FormTactics* next = nullptr;
    for (const auto& t : tactics_) {
        if (t->InCharge(scene)) {
            next = t.get();
            break;
        }
    }
    Switch(next);
    if (!active_) return;
    TacticsContext context{scene, view, hands_, steering_, rng_, dt};
    active_->Act(context);
}

bool Autoplayer::PressWhenRead(const Scene& scene, const std::vector<std::string>& paths, double seconds, double now,
                               int& taps) {
    for (const std::string& path : paths) {
        if (!Perception::PressableButton(scene, path)) continue;
        std::string text = Perception::ScreenText(scene, path);
        if (confirmSeen_ != path || confirmText_ != text) {
            confirmSeen_ = path;
            confirmText_ = std::move(text);
            confirmSince_ = now;
        }
        if (now - confirmSince_ >= seconds && hands_.Tap(scene, path)) {
            ++taps;
            confirmSeen_.clear();
        }
        return true;
    }
    return false;
}

const char* Autoplayer::TimeInName(TimeIn part) {
    static const char* const names[] = {"robot", "croc", "truck", "tiger", "flight", "changing"};
    return names[static_cast<int>(part)];
}

void Autoplayer::CountTime(const Scene& scene, const BotView& view, float dt) {
    // A new scene restarts the clock: a negative step is not time spent.
    if (!view.mapShown || dt <= 0) return;
    TimeIn part = TimeIn::Changing;
    switch (chooser_.Shown(scene)) {
        case BotForm::Robot: part = TimeIn::Robot; break;
        case BotForm::Croc: part = TimeIn::Croc; break;
        case BotForm::Truck: part = TimeIn::Truck; break;
        case BotForm::Tiger: part = chooser_.Flying(scene) ? TimeIn::Flight : TimeIn::Tiger; break;
        case BotForm::None: break;
    }
    secondsIn_[static_cast<int>(part)] += dt;
}

void Autoplayer::Switch(FormTactics* tactics) {
    if (tactics == active_) return;
    hands_.ReleaseAll();
    if (active_) active_->Reset();
    active_ = tactics;
    if (active_) Log::Write(std::string("Autoplayer: playing the ") + active_->Name());
    if (active_ && Engine::HasCurrent()) {
        char at[48];
        std::snprintf(at, sizeof at, "Autoplayer: at %.1f s", Engine::Current().Clock().time());
        Log::Diagnostic(at);
    }
}

}  // namespace ms

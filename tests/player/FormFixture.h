#pragma once

// What every player form's small scene shares: the game's types, physics, a fresh "GamePlay"
// scene, templates whose copies note when and where they appear, a silent sound output that notes
// what starts, and the helpers that build and run the scene at 60 frames per second.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "FrameRunner.h"
#include "InlineController.h"
#include "game/GameTypes.h"
#include "platform/audio/AudioOutput.h"
#include "platform/core/AssetTypes.h"
#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Template.h"
#include "platform/physicscomp/PhysicsSystem.h"

namespace ms::playertest {

using test::InlineController;
using test::kFrame;

// Put on templates: every copy notes its name, creation time and pose.
struct Spawn {
    std::string name;
    double time = 0.0;
    Vec3 position;
    Quat rotation;
};
inline std::vector<Spawn>& Spawns() {
    static std::vector<Spawn> spawns;
    return spawns;
}
class SpawnNote : public Component {
    MS_COMPONENT(SpawnNote, Component)
public:
    static void Bind(TypeBuilder<SpawnNote>&) {}
    void Awake() override {
        Spawns().push_back({gameObject().name(), Time::time(), transform().position(), transform().rotation()});
    }
};

// Notes the one-shots started and whether they started muted.
class StepOutput : public AudioOutput {
public:
    struct Started {
        std::string clip;
        bool mute;
    };
    Voice Start(const AudioSource&, const AudioClip& clip, const VoiceSettings& s) override {
        started.push_back({clip.Name(), s.mute});
        return static_cast<Voice>(started.size());
    }
    void Stop(Voice) override {}
    void SetVolume(Voice, float) override {}
    void SetMute(Voice, bool) override {}
    void SetPaused(Voice, bool) override {}
    std::vector<Started> started;
};

class FormFixture : public ::testing::Test {
protected:
    FormFixture() {
        Log::SetStderr(false);
        RegisterGameTypes();
        RegisterComponent<SpawnNote>();
        Spawns().clear();
        Input::Reset();
        AudioOutput::SetCurrent(&audio);
        engine.AddSystem(&physics);
        scene = &engine.NewScene("GamePlay");
    }
    // Here rather than in the destructor: the scene's objects point at what the derived fixtures
    // own (controllers, clips), which is gone by the time this class's destructor runs.
    void TearDown() override {
        Input::Reset();
        engine.NewScene("Empty");
        AudioOutput::SetCurrent(nullptr);
    }

    static void NoteCopies(std::initializer_list<Template*> templates) {
        for (Template* t : templates) t->root().AddComponent<SpawnNote>();
    }

    GameObject* Make(const std::string& name, const Vec3& position = {}, GameObject* parent = nullptr,
                     bool active = true) {
        GameObject* o = scene->CreateObject(name, parent ? &parent->transform() : nullptr);
        o->transform().SetPosition(position);
        o->SetActive(active);
        return o;
    }

    void Frames(int n) { test::FrameRunner(engine).Frames(n); }
    void RunFor(double seconds) { test::FrameRunner(engine).RunFor(seconds); }
    template <class F> bool RunUntil(double maxSeconds, F&& done) {
        return test::FrameRunner(engine).RunUntil(maxSeconds, done);
    }
    // Runs until `seconds` of game time after `from`.
    void RunTo(double from, double seconds) { RunFor(from + seconds - Time::time()); }

    static std::vector<Spawn> SpawnsOf(const std::string& name) {
        std::vector<Spawn> out;
        for (const Spawn& s : Spawns()) {
            if (s.name == name) out.push_back(s);
        }
        return out;
    }
    static std::size_t SpawnCount(const std::string& name) { return SpawnsOf(name).size(); }
    std::size_t Live(const std::string& name) const {
        std::size_t n = 0;
        for (const auto& o : scene->Objects()) n += !o->IsPendingRemoval() && o->name() == name;
        return n;
    }

    StepOutput audio;
    Engine engine;
    PhysicsSystem physics;
    Scene* scene = nullptr;
};

}  // namespace ms::playertest

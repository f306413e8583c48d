#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "TempDir.h"
#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/animationcomp/AnimationSystem.h"
#include "platform/animationcomp/Animator.h"
#include "platform/animationcomp/AnimationTypes.h"
#include "platform/navigationcomp/NavigationTypes.h"
#include "platform/standins/StandInTypes.h"
#include "platform/navigationcomp/NavigationSystem.h"
#include "platform/physicscomp/Physics.h"
#include "platform/physicscomp/PhysicsSystem.h"
#include "platform/scene/AnimatorControllerAsset.h"

namespace ms::test {

// A controller asset from inline JSON; fails the test on bad data.
inline std::unique_ptr<AnimatorControllerAsset> MakeController(const std::string& name, const char* json) {
    std::string error;
    auto c = AnimatorController::Parse(nlohmann::json::parse(json), name + ".json", &error);
    if (!c) ADD_FAILURE() << error;
    return c ? std::make_unique<AnimatorControllerAsset>(name, std::move(c)) : nullptr;
}

// An engine at 60 frames per second with the gameplay systems (and physics) in its frame.
struct GameplayFixture {
    GameplayFixture() {
        RegisterPhysicsTypes();
        RegisterAnimationTypes();
        RegisterNavigationTypes();
        RegisterStandInTypes();
        Input::Reset();
        Log::SetStderr(false);
        engine.AddSystem(&physics);
        engine.AddSystem(&animation);
        engine.AddSystem(&navigation);
        engine.NewScene("Test");
    }
    ~GameplayFixture() { Input::Reset(); }

    Scene& scene() { return *engine.ActiveScene(); }
    void Frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) engine.Frame(dt);
    }
    // Runs frames until `done` holds or `maxFrames` have passed; true when it held.
    template <class F> bool FramesUntil(int maxFrames, F&& done) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            engine.Frame(1.0 / 60.0);
        }
        return done();
    }

    // The engine goes last: scenes let go of components before the systems they joined.
    PhysicsSystem physics;
    AnimationSystem animation;
    NavigationSystem navigation;
    Engine engine{1};
};

}  // namespace ms::test

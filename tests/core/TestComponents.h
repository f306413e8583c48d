/*
 * Provides the components and the engine fixture that the core tests share. Recorder writes its
 * hooks and operations to one journal, Ticker counts updates and physics steps, and EngineFixture
 * registers both, clears the journal and opens an empty scene. A test then makes objects, advances
 * frames and reads the journal or the counters.
 */
#pragma once

// Small components that record what the engine does to them.

#include <string>
#include <vector>

#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace ms::test {

// Shared journal of hook calls and operation runs, in order.
inline std::vector<std::string>& Journal() {
    // A static inside an inline function is one object for the whole program, so the entries stay
    // until someone clears them.
    static std::vector<std::string> journal;
    return journal;
}

class Recorder : public Component {
    MS_COMPONENT(Recorder, Component)
public:
    static void Bind(TypeBuilder<Recorder>& t) {
        // The strings are the names that Invoke looks up. Field values are copied when a template
        // is instantiated; State values are not.
        t.Field("label", &Recorder::label)
         .Field("target", &Recorder::target)
         .Field("buddy", &Recorder::buddy)
         .Field("others", &Recorder::others)
         .Field("prefab", &Recorder::prefab)
         .State("counter", &Recorder::counter)
         .Method("Ping", &Recorder::Ping)
         .Method("Note", &Recorder::Note)
         .Method("UseTarget", &Recorder::UseTarget)
         .Method("Ticks", &Recorder::Ticks);
    }

    void Awake() override { Journal().push_back(label + ".Awake"); }
    void OnEnable() override { Journal().push_back(label + ".OnEnable"); }
    void Start() override { Journal().push_back(label + ".Start"); }
    void OnDisable() override { Journal().push_back(label + ".OnDisable"); }
    void OnDestroy() override { Journal().push_back(label + ".OnDestroy"); }

    void Ping() { Journal().push_back(label + ".Ping"); }
    void Note(std::string s) { Journal().push_back(label + ".Note " + s); }
    // Stops at a missing reference, like any game operation.
    void UseTarget() {
        Journal().push_back(label + ".UseTarget before");
        // Throws MissingReferenceError when target is empty, so the "after" entry shows whether
        // the call got past this line.
        target->SetActive(false);
        Journal().push_back(label + ".UseTarget after");
    }
    // Counts once as soon as it is started and again after each wait. It has no end of its own and
    // runs until it is stopped.
    Sequence Ticks() {
        for (;;) {
            ++counter;
            co_await Wait(0.1);
        }
    }

    std::string label = "r";
    Ref<GameObject> target;
    Ref<Recorder> buddy;
    std::vector<Ref<GameObject>> others;
    TemplateRef prefab;
    int counter = 0;
};

class Ticker : public Component {
    MS_COMPONENT(Ticker, Component)
public:
    static void Bind(TypeBuilder<Ticker>& t) { t.State("updates", &Ticker::updates).State("fixed", &Ticker::fixed); }
    void Update() override { ++updates; }
    void FixedUpdate() override { ++fixed; }
    int updates = 0;
    int fixed = 0;
};

inline void RegisterTestTypes() {
    RegisterComponent<Recorder>();
    RegisterComponent<Ticker>();
}

// An engine with an empty scene, stepping at 60 frames per second.
struct EngineFixture {
    EngineFixture() {
        // The types are registered again by each fixture, and before a test can add these
        // components.
        RegisterTestTypes();
        Journal().clear();
        engine.NewScene("Test");
    }
    Scene& scene() { return *engine.ActiveScene(); }
    void Frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) engine.Frame(dt);
    }
    // Outside build mode the creation hooks run before this returns, so a label set on the result
    // is too late for Awake and OnEnable.
    template <class T> T* Make(const std::string& name, Transform* parent = nullptr) {
        return scene().CreateObject(name, parent)->AddComponent<T>();
    }
    Engine engine{1};
};

}  // namespace ms::test

/*
 * Stats, Gun and Switcher list their members by name in a static Bind, which ties the names used
 * in scene data to C++ fields. Stats and Switcher also write to one shared Journal, which the
 * tests read to see what ran. RegisterTypes has to be called before data that uses these
 * components is loaded.
 */
#pragma once

// Components for the scene loading tests: one field of every kind the data format knows.

#include <string>
#include <vector>

#include "platform/core/AssetTypes.h"
#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/scene/SceneManager.h"

namespace ms::scenetest {

// A static inside an inline function is one object for the whole program, whichever source file
// calls it. Nothing locks it, so entries must not be added from several threads at once.
inline std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

struct WayPoint {
    static constexpr const char* kRecordName = "WayPoint";
    static void Bind(RecordBuilder<WayPoint>& r) {
        r.Field("position", &WayPoint::position).Field("wait", &WayPoint::wait).Field("marker", &WayPoint::marker);
    }
    Vec3 position;
    float wait = 0.0f;
    Ref<GameObject> marker;
};

class Stats : public Component {
    MS_COMPONENT(Stats, Component)
public:
    // The strings are the names that scene data and calls such as Invoke("Tick") use, so a member
    // can be renamed freely but its string cannot.
    static void Bind(TypeBuilder<Stats>& t) {
        t.Field("health", &Stats::health)
         .Field("speed", &Stats::speed)
         .Field("boss", &Stats::boss)
         .Field("title", &Stats::title)
         .Field("offset", &Stats::offset)
         .Field("tint", &Stats::tint)
         .Field("icon", &Stats::icon)
         .Field("hit", &Stats::hit)
         .Field("drop", &Stats::drop)
         .Field("target", &Stats::target)
         .Field("ally", &Stats::ally)
         .Field("gun", &Stats::gun)
         .Field("targets", &Stats::targets)
         .Field("route", &Stats::route)
         .State("kills", &Stats::kills)
         .Method("Tick", &Stats::Tick)
         .Method("Loop", &Stats::Loop);
    }
    // Relies on title being filled before Awake: entries such as "player.Awake" would otherwise
    // lack their prefix.
    void Awake() override { Journal().push_back(title + ".Awake"); }
    void Tick() { Journal().push_back(title + ".Tick"); }
    // Never returns by itself and runs until the sequence is cancelled. It writes once before the
    // first wait, then about every 0.05 s.
    Sequence Loop() {
        for (;;) {
            Journal().push_back(title + ".Loop");
            co_await Wait(0.05);
        }
    }

    int health = 100;
    float speed = 1.0f;
    bool boss = false;
    std::string title;
    Vec3 offset;
    Color tint;
    AssetRef<Sprite> icon;
    AssetRef<AudioClip> hit;
    TemplateRef drop;
    Ref<GameObject> target;
    Ref<Stats> ally;
    // Typed as the base class, to cover a reference that can hold different component types.
    Ref<Component> gun;
    std::vector<Ref<GameObject>> targets;
    std::vector<WayPoint> route;
    int kills = 0;
};

class Gun : public Component {
    MS_COMPONENT(Gun, Component)
public:
    static void Bind(TypeBuilder<Gun>& t) {
        // Range and OneOf each apply to the field named just before them, so their place in the
        // chain matters.
        t.Field("volume", &Gun::volume).Range(0, 1).Field("owner", &Gun::owner).Field("finish", &Gun::finish).OneOf({"matt", "gloss"});
    }
    float volume = 1.0f;
    std::string finish = "matt";
    Ref<Stats> owner;
};

// Asks for a scene switch from inside a frame and notes which scene is active right after asking.
class Switcher : public Component {
    MS_COMPONENT(Switcher, Component)
public:
    static void Bind(TypeBuilder<Switcher>& t) { t.Field("scene", &Switcher::scene); }
    void Update() override;
    std::string scene;
    bool asked = false;
};

inline void RegisterTypes() {
    RegisterCoreTypes();
    RegisterComponent<Stats>();
    RegisterComponent<Gun>();
    RegisterComponent<Switcher>();
}

inline void Switcher::Update() {
    if (asked) return;
    // Set before the request, so a refused load is not asked for again in the next frame.
    asked = true;
    const bool ok = SceneManager::Current().LoadScene(scene);
    Journal().push_back(std::string(ok ? "asked" : "refused") + " in " + SceneManager::Current().ActiveSceneName());
}

}  // namespace ms::scenetest

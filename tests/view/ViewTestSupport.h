#pragma once

// An engine with every type the window draws, and short builders for HUD objects in code.

#include <memory>
#include <string>

#include "platform/audio/AudioTypes.h"
#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTypes.h"
#include "platform/view/ViewTypes.h"

namespace ms::viewtest {

// Counts the calls HUD buttons make to it.
class Counter : public Component {
    MS_COMPONENT(Counter, Component)
public:
    static void Bind(TypeBuilder<Counter>& t) { t.Method("Hit", &Counter::Hit); }
    void Hit() { ++hits; }
    int hits = 0;
};

inline void RegisterAll() {
    RegisterCoreTypes();
    RegisterUiTypes();
    RegisterAudioTypes();
    RegisterViewTypes();
    RegisterComponent<Counter>();
}

struct EngineFixture {
    EngineFixture() {
        RegisterAll();
        Input::Reset();
        scene = &engine.NewScene("Test");
    }
    ~EngineFixture() { Input::Reset(); }

    // A canvas at 1280x720 reference size, matching height.
    GameObject* MakeCanvas(const std::string& name = "Hud", int sortingOrder = 0) {
        GameObject* o = scene->CreateObject(name);
        o->AddComponent<Canvas>()->sortingOrder = sortingOrder;
        return o;
    }
    // An element placed by its top-left corner in canvas units (y down), as a tester thinks of it.
    GameObject* MakeElement(GameObject* parent, const std::string& name, float x, float y, float w, float h) {
        GameObject* o = scene->CreateObject(name, &parent->transform());
        auto* rt = o->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 1, 0};
        rt->pivot = {0, 1, 0};
        rt->anchoredPosition = {x, -y, 0};
        rt->sizeDelta = {w, h, 0};
        return o;
    }
    Image* AddImage(GameObject* o, Color c) {
        auto* img = o->AddComponent<Image>();
        img->color = c;
        return img;
    }

    Engine engine;
    Scene* scene = nullptr;
};

}  // namespace ms::viewtest

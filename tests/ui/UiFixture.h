/*
 * Gives the UI tests a running engine whose side effects can be read back as plain data. Weapon's
 * bound methods add text lines to the list behind Calls(), and RecordingOutput turns audio
 * requests into entries a test can inspect. UiFixture registers the types, empties the call list,
 * opens a scene, then installs the output and marks the log. The call list and the current audio
 * output are shared, so two fixtures alive at once would disturb each other.
 */
#pragma once

// An engine with the HUD and sound types, a component that records the calls buttons make to it,
// and a sound output that records what it is told.

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/AssetTypes.h"
#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/UiTypes.h"

namespace ms::uitest {

// A local static in an inline function is one object for the whole program, so each test source
// sees the same list.
inline std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

class Weapon : public Component {
    MS_COMPONENT(Weapon, Component)
public:
    static void Bind(TypeBuilder<Weapon>& t) {
        t.Method("FireBullet", &Weapon::FireBullet)
         .Method("Reload", &Weapon::Reload)
         .Method("SetAmmo", &Weapon::SetAmmo)
         .Method("SetSpread", &Weapon::SetSpread)
         .Method("Say", &Weapon::Say)
         .Method("UseTarget", &Weapon::UseTarget);
    }
    void FireBullet(bool on) { Calls().push_back(label + ".FireBullet " + (on ? "true" : "false")); }
    void Reload() { Calls().push_back(label + ".Reload"); }
    void SetAmmo(int n) { Calls().push_back(label + ".SetAmmo " + std::to_string(n)); }
    // std::to_string prints six decimals: SetSpread(0.5f) on the default label is recorded as
    // "w.SetSpread 0.500000".
    void SetSpread(float f) { Calls().push_back(label + ".SetSpread " + std::to_string(f)); }
    void Say(std::string s) { Calls().push_back(label + ".Say " + s); }
    // Stops at a missing reference, as game code does.
    void UseTarget() {
        // Recorded before target is used, so the call is listed even when the next line stops the
        // method.
        Calls().push_back(label + ".UseTarget");
        target->SetActive(false);
    }

    std::string label = "w";
    Ref<GameObject> target;
};

// Remembers every request; voices stay "live" until stopped.
class RecordingOutput : public AudioOutput {
public:
    struct VoiceState {
        std::string clip;
        VoiceSettings settings;
        bool live = true;
        bool paused = false;
    };
    Voice Start(const AudioSource&, const AudioClip& clip, const VoiceSettings& s) override {
        voices.push_back({clip.Name(), s});
        // The handle is the entry's position counted from one, so 0 matches no voice.
        return static_cast<Voice>(voices.size());
    }
    void Stop(Voice v) override { if (VoiceState* s = At(v)) s->live = false; }
    void SetVolume(Voice v, float volume) override { if (VoiceState* s = At(v)) s->settings.volume = volume; }
    void SetMute(Voice v, bool mute) override { if (VoiceState* s = At(v)) s->settings.mute = mute; }
    void SetPaused(Voice v, bool paused) override { if (VoiceState* s = At(v)) s->paused = paused; }

    int LiveCount() const {
        int n = 0;
        for (const VoiceState& s : voices) n += s.live ? 1 : 0;
        return n;
    }
    // Stopped voices stay in the list: erasing one would shift the handles of those after it.
    std::vector<VoiceState> voices;

private:
    // An unknown handle gives null and the setters then do nothing. The pointer holds only until
    // the next Start, which may move the entries.
    VoiceState* At(Voice v) { return v >= 1 && v <= voices.size() ? &voices[v - 1] : nullptr; }
};

// 60 frames per second; the recording output is installed for the fixture's lifetime.
struct UiFixture {
    UiFixture() {
        RegisterUiTypes();
        RegisterAudioTypes();
        RegisterComponent<Weapon>();
        Calls().clear();
        engine.NewScene("Test");
        AudioOutput::SetCurrent(&output);
        // Taken last, so lines logged during the setup above are not counted as new.
        logStart = Log::LineCount();
    }
    // Members die in reverse order, output before engine, so the output is uninstalled while it
    // still exists.
    ~UiFixture() { AudioOutput::SetCurrent(nullptr); }

    Scene& scene() { return *engine.ActiveScene(); }
    void Frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) engine.Frame(dt);
    }
    template <class T> T* Make(const std::string& name, Transform* parent = nullptr) {
        return scene().CreateObject(name, parent)->AddComponent<T>();
    }
    std::vector<std::string> NewLogLines() const { return Log::LinesSince(logStart); }

    Engine engine{1};
    RecordingOutput output;
    std::size_t logStart = 0;
};

}  // namespace ms::uitest

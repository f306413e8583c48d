/*
 * Shows the player options as text and steps them from buttons. Each option handler edits a copy
 * of the values through Change, stores it, then calls Refresh. Refresh compares the options'
 * serial with the one last shown, so calling it every frame costs little and also picks up changes
 * made elsewhere. A main page and a controls page share the screen, and ShowPage switches between
 * them.
 */
#include "ui/SettingsScreen.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>

#include "platform/core/Bind.h"
#include "platform/core/GameObject.h"
#include "platform/services/Platform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/view/PanelKeys.h"

namespace ms {
namespace {

constexpr float kVolumeStep = 0.1f;
constexpr float kSensitivityStep = 0.25f;

// Steps on a grid, so that ten steps down from 0.7 land on 0 and not on a rounding error.
float Stepped(float value, float step, int direction, float lo, float hi) {
    // `direction` counts steps, and values off the grid snap to it: with a step of 0.1, 0.68 goes
    // down to 0.6 or up to 0.8. The clamp comes last, so the limits hold even where they are not
    // grid points.
    return std::clamp(std::round(value / step + static_cast<float>(direction)) * step, lo, hi);
}

// Rounds instead of truncating, so a float just under 0.7 still reads "70%".
std::string Percent(float v) { return std::to_string(static_cast<int>(std::lround(v * 100.0f))) + "%"; }

std::string OnOff(bool on) { return on ? "ON" : "OFF"; }

// Text references are optional: a screen without one of the labels skips it.
void Show(Text* text, std::string value) {
    if (text) text->SetText(std::move(value));
}

// Runs `change` on a copy of the current values and hands the whole set back in one Set call, so
// the options left untouched keep their values.
template <class F> void Change(F&& change) {
    PlayerOptions& options = Platform::UserOptions();
    PlayerOptionValues v = options.Values();
    change(v);
    options.Set(v);
}

}  // namespace

void SettingsScreen::Bind(TypeBuilder<SettingsScreen>& t) {
    t.Field("mainPage", &SettingsScreen::mainPage)
     .Field("controlsPage", &SettingsScreen::controlsPage)
     .Field("mainBack", &SettingsScreen::mainBack)
     .Field("controlsBack", &SettingsScreen::controlsBack)
     .Field("masterText", &SettingsScreen::masterText)
     .Field("musicText", &SettingsScreen::musicText)
     .Field("effectsText", &SettingsScreen::effectsText)
     .Field("sensitivityText", &SettingsScreen::sensitivityText)
     .Field("fullscreenText", &SettingsScreen::fullscreenText)
     .Field("vsyncText", &SettingsScreen::vsyncText)
     .Field("frameCapText", &SettingsScreen::frameCapText)
     .Field("qualityText", &SettingsScreen::qualityText)
     .Method("Open", &SettingsScreen::Open)
     .Method("Back", &SettingsScreen::Back)
     .Method("ShowControls", &SettingsScreen::ShowControls)
     .Method("MasterVolume", &SettingsScreen::MasterVolume)
     .Method("MusicVolume", &SettingsScreen::MusicVolume)
     .Method("EffectsVolume", &SettingsScreen::EffectsVolume)
     .Method("CameraSensitivity", &SettingsScreen::CameraSensitivity)
     .Method("Fullscreen", &SettingsScreen::Fullscreen)
     .Method("Vsync", &SettingsScreen::Vsync)
     .Method("FrameCap", &SettingsScreen::FrameCap)
     .Method("Quality", &SettingsScreen::Quality);
}

void SettingsScreen::Awake() {
    // 0 means nothing has been shown yet, which forces Refresh to write the labels.
    shown_ = 0;
    Refresh();
}

void SettingsScreen::Update() {
    // F11 may change the options while the screen is open.
    Refresh();
}

void SettingsScreen::Open() {
    gameObject().SetActive(true);
    // Reopening starts on the main page, even if the controls page was showing when the screen was
    // hidden.
    ShowPage(false);
    shown_ = 0;
    Refresh();
}

void SettingsScreen::Back() {
    // Back goes one level at a time: from the controls page to the main page, and from there it
    // closes the screen.
    if (controlsPage && controlsPage->activeSelf()) {
        ShowPage(false);
        return;
    }
    gameObject().SetActive(false);
}

void SettingsScreen::ShowControls() { ShowPage(true); }

void SettingsScreen::ShowPage(bool controls) {
    // The pages are set to opposite states, so one call both shows the wanted page and hides the
    // other.
    if (mainPage) mainPage->SetActive(!controls);
    if (controlsPage) controlsPage->SetActive(controls);
    // Enter and Escape follow the page: the focus starts on its back button.
    if (auto* keys = GetComponent<PanelKeys>()) {
        Button* back = controls ? controlsBack.Get() : mainBack.Get();
        keys->backButton = back;
        keys->defaultButton = back;
    }
}

void SettingsScreen::MasterVolume(int d) {
    Change([d](PlayerOptionValues& v) { v.masterVolume = Stepped(v.masterVolume, kVolumeStep, d, 0.0f, 1.0f); });
    Refresh();
}

void SettingsScreen::MusicVolume(int d) {
    Change([d](PlayerOptionValues& v) { v.musicVolume = Stepped(v.musicVolume, kVolumeStep, d, 0.0f, 1.0f); });
    Refresh();
}

void SettingsScreen::EffectsVolume(int d) {
    Change([d](PlayerOptionValues& v) { v.effectsVolume = Stepped(v.effectsVolume, kVolumeStep, d, 0.0f, 1.0f); });
    Refresh();
}

void SettingsScreen::CameraSensitivity(int d) {
    Change([d](PlayerOptionValues& v) {
        // Moves in steps of 0.25 between the limits that PlayerOptions defines, so 1.0 goes to
        // 1.25 or 0.75 where those limits allow.
        v.cameraSensitivity = Stepped(v.cameraSensitivity, kSensitivityStep, d, PlayerOptions::kMinSensitivity,
                                      PlayerOptions::kMaxSensitivity);
    });
    Refresh();
}

// A toggle has no direction, so the step argument is ignored; it keeps the signature the same as
// the other option handlers.
void SettingsScreen::Fullscreen(int) {
    Change([](PlayerOptionValues& v) { v.fullscreen = !v.fullscreen; });
    Refresh();
}

void SettingsScreen::Vsync(int) {
    Change([](PlayerOptionValues& v) { v.vsync = !v.vsync; });
    Refresh();
}

void SettingsScreen::FrameCap(int d) {
    Change([d](PlayerOptionValues& v) {
        const auto& caps = PlayerOptions::kFrameCaps;
        // Finds the current cap's index in the list. A value that is not listed gives the index
        // one past the end.
        const auto at = std::find(std::begin(caps), std::end(caps), v.frameCap) - std::begin(caps);
        const auto last = static_cast<long>(std::size(caps)) - 1;
        // Stops at both ends without wrapping. An unlisted cap lands on the last entry for a step
        // of either +1 or -1.
        v.frameCap = caps[std::clamp(static_cast<long>(at) + d, 0L, last)];
    });
    Refresh();
}

void SettingsScreen::Quality(int d) {
    Change([d](PlayerOptionValues& v) {
        // Presets are stepped as the integers 0 to 2, so a step up from 2 stays at 2 and the cast
        // never gets a number outside that range.
        v.quality = static_cast<QualityPreset>(std::clamp(static_cast<int>(v.quality) + d, 0, 2));
    });
    Refresh();
}

void SettingsScreen::Refresh() {
    // Without installed platform services there are no options to read, so the labels stay as they
    // are.
    if (!Platform::Installed()) return;
    const PlayerOptions& options = Platform::UserOptions();
    // An unchanged serial means the labels are current. A serial of 0 never counts as shown, so
    // the labels are written in that case.
    if (shown_ == options.Serial() && shown_ != 0) return;
    shown_ = options.Serial();
    const PlayerOptionValues& v = options.Values();
    Show(masterText.Get(), Percent(v.masterVolume));
    Show(musicText.Get(), Percent(v.musicVolume));
    Show(effectsText.Get(), Percent(v.effectsVolume));
    // Works in whole hundredths to get two fixed decimals: 1.05 becomes 105, then "1", "." and a
    // padded "05", giving "1.05x".
    const int hundredths = static_cast<int>(std::lround(v.cameraSensitivity * 100.0f));
    Show(sensitivityText.Get(), std::to_string(hundredths / 100) + "." + (hundredths % 100 < 10 ? "0" : "") +
                                    std::to_string(hundredths % 100) + "x");
    Show(fullscreenText.Get(), OnOff(v.fullscreen));
    Show(vsyncText.Get(), OnOff(v.vsync));
    // A cap of 0 stands for no limit.
    Show(frameCapText.Get(), v.frameCap == 0 ? "NONE" : std::to_string(v.frameCap));
    std::string quality = QualityPresetName(v.quality);
    // Taking each character as unsigned char matters because toupper is undefined for negative
    // values other than EOF.
    std::transform(quality.begin(), quality.end(), quality.begin(), [](unsigned char c) { return std::toupper(c); });
    Show(qualityText.Get(), quality);
}

}  // namespace ms

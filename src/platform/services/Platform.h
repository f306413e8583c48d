#pragma once

#include "platform/services/Adverts.h"
#include "platform/services/Analytics.h"
#include "platform/services/PlayerOptions.h"
#include "platform/services/PrefsStore.h"
#include "platform/services/ScreenSettings.h"
#include "platform/services/Settings.h"
#include "platform/services/UrlOpener.h"

namespace ms {

// The platform services of one running game. The program (or a test) owns one and installs it in
// its engine; game code reaches the current engine's through Platform.
struct PlatformServices {
    PrefsStore prefs;
    PlayerOptions options;  // the settings screen's choices, beside the progress store
    Analytics analytics;
    Adverts adverts;
    UrlOpener opener;
    Settings settings;
    ScreenSettings screen;
};

class Platform {
public:
    // Registers `services` with the current engine (null takes them away again).
    static void Install(PlatformServices* services);
    static bool Installed();
    static PlatformServices& Get();

    static PrefsStore& Prefs() { return Get().prefs; }
    static PlayerOptions& UserOptions() { return Get().options; }
    static ms::Analytics& Events() { return Get().analytics; }
    static ms::Adverts& Ads() { return Get().adverts; }
    static UrlOpener& Opener() { return Get().opener; }
    static ms::Settings& Config() { return Get().settings; }
    static ScreenSettings& Screen() { return Get().screen; }
    // The player's camera sensitivity where options are installed, else 1: turning from input
    // scales by it.
    static float TurnSensitivity() { return Installed() ? Get().options.Values().cameraSensitivity : 1.0f; }
};

}  // namespace ms

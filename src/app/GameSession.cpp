#include "app/GameSession.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/MiniMapPanel.h"
#include "game/GameTypes.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/Bind.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Template.h"
#include "platform/animationcomp/AnimationSystem.h"
#include "platform/animationcomp/AnimationTypes.h"
#include "platform/navigationcomp/NavigationTypes.h"
#include "platform/standins/StandInTypes.h"
#include "platform/navigationcomp/NavigationSystem.h"
#include "platform/physicscomp/Physics.h"
#include "platform/physicscomp/PhysicsSystem.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/TemplateLibrary.h"
#include "platform/ui/UiTypes.h"
#include "platform/view/ViewSystem.h"
#include "platform/view/ViewTypes.h"

namespace ms {

void GameSession::RegisterAllTypes() {
    RegisterCoreTypes();
    RegisterUiTypes();
    RegisterAudioTypes();
    RegisterPhysicsTypes();
    RegisterAnimationTypes();
    RegisterNavigationTypes();
    RegisterStandInTypes();
    RegisterViewTypes();
    RegisterGameTypes();
}

GameSession::GameSession(const SessionConfig& config) : config_(config), engine_(config.seed) {
    RegisterAllTypes();
    engine_.Services().Register(&services_);
    engine_.Services().Register(&roads_);
    services_.prefs.Open(config_.dataDir);
    services_.analytics.Configure(config_.dataDir);
    if (!config_.openAddresses) services_.opener.SetProgram("");
    // Read before the window opens: it paces its frames by them. A data folder may go without
    // settings (no store addresses then), but broken ones stop the start.
    const std::string settingsFile = config_.gameData + "/settings.json";
    if (std::error_code ec; std::filesystem::exists(settingsFile, ec)) services_.settings.Load(settingsFile, &settingsError_);
    // The player's options start from the shipped display settings; their file lies beside progress.db.
    PlayerOptionValues defaults;
    defaults.vsync = services_.settings.Display().vsync;
    defaults.frameCap = PlayerOptions::Clamped({.frameCap = services_.settings.Display().maxFramesPerSecond}).frameCap;
    services_.options.SetDefaults(defaults);
    services_.options.Open(config_.dataDir);
    // Each system's place in the frame is its slot (see kFrameSystems), not the order added here.
    physics_ = std::make_unique<PhysicsSystem>();
    animation_ = std::make_unique<AnimationSystem>();
    navigation_ = std::make_unique<NavigationSystem>();
    navigation_->SetCacheDirectory(std::filesystem::path(config_.dataDir) / "navmesh");
    engine_.AddSystem(physics_.get());
    engine_.AddSystem(animation_.get());
    engine_.AddSystem(navigation_.get());
    scenes_ = std::make_unique<SceneManager>(engine_, config_.gameData);  // joins the frame itself
    scenes_->SetLockstepFrames(config_.lockstepLoadFrames);
}

GameSession::~GameSession() {
    // The scene goes first, while the systems and services its components use are still there.
    engine_.SetScene(std::make_unique<Scene>("Empty"));
    scenes_.reset();
    for (EngineSystem* s : {static_cast<EngineSystem*>(view_.get()), static_cast<EngineSystem*>(navigation_.get()),
                            static_cast<EngineSystem*>(animation_.get()), static_cast<EngineSystem*>(physics_.get())}) {
        if (s) engine_.RemoveSystem(s);
    }
    engine_.Services().Unregister(&roads_);
    engine_.Services().Unregister(&services_);
}

bool GameSession::OpenWindow(std::string& error) {
    auto view = std::make_unique<ViewSystem>();
    ViewOptions options;
    options.dataDir = config_.gameData;
    options.screenshotDir = config_.screenshotDir.empty() ? config_.dataDir : config_.screenshotDir;
    const PlayerOptionValues& chosen = services_.options.Values();
    options.window.vsync = chosen.vsync;
    options.window.fullscreen = chosen.fullscreen;
    options.maxFramesPerSecond = chosen.frameCap;
    // Pictures of the HUD at other window sizes (scripts/screenshots) ask for one as WIDTHxHEIGHT.
    if (const char* size = std::getenv("MECHSHIFT_WINDOW_SIZE")) {
        int w = 0, h = 0;
        if (std::sscanf(size, "%dx%d", &w, &h) == 2 && w >= 320 && h >= 240 && w <= 7680 && h <= 4320) {
            options.window.width = w;
            options.window.height = h;
        }
    }
    if (!view->Open(options, error)) return false;
    InstallMiniMapPanel();
    view_ = std::move(view);
    engine_.AddSystem(view_.get());
    return true;
}

bool GameSession::Start(const std::string* sceneName, std::string& error) {
    // Loading fills this session's tables even while another session is the newest.
    Engine::Running running(engine_);
    if (!settingsError_.empty()) {
        error = settingsError_;
        return false;
    }
    if (!AssetLibrary::LoadAll(config_.gameData, error)) return false;
    if (!TemplateLibrary::LoadAll(config_.gameData, error)) return false;
    // The input layer is process-wide: what an earlier session left held (a bot's pedal, a key) must
    // not reach this one's first frame.
    Input::Reset();
    if (!roads_.LoadAll(config_.gameData, error)) return false;
    if (SkipsTheFrontEnd(sceneName)) services_.analytics.Initialize();
    const bool ok = sceneName ? scenes_->LoadScene(*sceneName) : scenes_->LoadScene(0);
    if (!ok) error = scenes_->LastLoadError();
    return ok;
}

bool GameSession::SkipsTheFrontEnd(const std::string* sceneName) const {
    const std::string first = scenes_->SceneNameAt(0);
    if (sceneName && *sceneName != first) return true;
    // The game's list begins with the splash, whose scene starts analytics; a data folder whose list
    // begins with the level itself has no front end in it.
    return first == kGameplayScene;
}

bool GameSession::LoadScene(const std::string& name, std::string& error) {
    Engine::Running running(engine_);
    if (scenes_->LoadScene(name)) return true;
    error = scenes_->LastLoadError();
    return false;
}

void GameSession::Frame(double dt) {
    volumes_.Apply(services_.options);
    engine_.Frame(dt);
}

const EngineSystem* GameSession::physicsSystem() const { return physics_.get(); }
const EngineSystem* GameSession::animationSystem() const { return animation_.get(); }
const EngineSystem* GameSession::navigationSystem() const { return navigation_.get(); }

}  // namespace ms

#include "app/GameSession.h"

#include "platform/core/Bind.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/Log.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/TemplateLibrary.h"
#include "platform/ui/UiTypes.h"

namespace ms {
namespace {

// Assets and templates are shared, read-only data: loaded once per program.
bool gSharedDataLoaded = false;

}  // namespace

void GameSession::RegisterAllTypes() {
    RegisterCoreTypes();
    RegisterUiTypes();
    RegisterAudioTypes();
}

GameSession::GameSession(const SessionConfig& config) : config_(config), engine_(config.seed) {
    RegisterAllTypes();
    Platform::Install(&services_);
    services_.prefs.Open(config_.dataDir);
    services_.analytics.Configure(config_.dataDir);
    scenes_ = std::make_unique<SceneManager>(engine_, config_.gameData);  // joins the engine's frame itself
}

GameSession::~GameSession() {
    // The scene goes before the services its components may use while shutting down.
    engine_.SetScene(std::make_unique<Scene>("Empty"));
    scenes_.reset();
    Platform::Install(nullptr);
}

bool GameSession::Start(const std::string* sceneName, std::string& error) {
    std::string settingsError;
    if (!services_.settings.Load(config_.gameData + "/settings.json", &settingsError)) Log::Write(settingsError);
    if (!gSharedDataLoaded) {
        if (!AssetLibrary::LoadAll(config_.gameData, error)) return false;
        if (!TemplateLibrary::LoadAll(config_.gameData, error)) return false;
        gSharedDataLoaded = true;
    }
    const bool ok = sceneName ? scenes_->LoadScene(*sceneName) : scenes_->LoadScene(0);
    if (!ok) error = SceneManager::LastError();
    return ok;
}

bool GameSession::LoadScene(const std::string& name, std::string& error) {
    if (scenes_->LoadScene(name)) return true;
    error = SceneManager::LastError();
    return false;
}

void GameSession::Frame(double dt) { engine_.Frame(dt); }

}  // namespace ms

#include "ui/StartNextScene.h"

#include "platform/core/Bind.h"
#include "platform/scene/SceneManager.h"

namespace ms {

void StartNextScene::Bind(TypeBuilder<StartNextScene>& t) { t.Field("mNextScene", &StartNextScene::mNextScene); }

void StartNextScene::Start() { StartSequence(PlayScene(), "PlayScene"); }

// Game time, so a time scale of 0 holds the splash as it holds every other wait.
Sequence StartNextScene::PlayScene() {
    co_await Wait(6.0);
    SceneManager::Current().LoadScene(mNextScene);
}

}  // namespace ms

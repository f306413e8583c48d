#include <algorithm>
#include <string>

#include "level/ProgressStore.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneLoadOperation.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Image.h"
#include "ui/UIManager.h"

namespace ms {

// Mutes rather than stops: the listed sounds keep their place and go on when resumed.
void UIManager::Pause() {
    StopAllAudios();
    PauseDialouge->SetActive(true);
    Time::SetTimeScale(0.0f);
}

void UIManager::Resume() {
    ResumeAllAudios();
    PauseDialouge->SetActive(false);
    Time::SetTimeScale(1.0f);
}

// None of the ways out restores the time scale: the next gameplay scene does that at creation.
void UIManager::Restart() { StartSequence(Loading("GamePlay"), "Loading"); }

void UIManager::Menu() { StartSequence(Loading("MainMenu"), "Loading"); }

void UIManager::NextLevel() {
    const int stored = ProgressStore::ReadInt(ProgressStore::kCurrentLevel);
    const int next = std::clamp(stored + 1, 0, kLastLevel);
    // The button is hidden on the last level, so this only meets a store that was corrupted.
    if (next != stored + 1) {
        Log::Write("UIManager.NextLevel: stored CurrentLevel " + std::to_string(stored) + " has no next level; storing " +
                   std::to_string(next) + " (levels are 0 to " + std::to_string(kLastLevel) + ")");
    }
    ProgressStore::WriteInt(ProgressStore::kCurrentLevel, next);
    StartSequence(Loading("GamePlay"), "Loading");
}

Sequence UIManager::Loading(std::string sceneName) {
    LoadingDialouge->SetActive(true);
    if (!SceneManager::HasCurrent()) {
        Log::Write("UIManager: cannot load scene \"" + sceneName + "\": no scene manager is running");
        LoadingDialouge->SetActive(false);
        co_return;
    }
    // Kept here as well: a second press replaces asyncOperation, and the wait must outlive that.
    const std::shared_ptr<SceneLoadOperation> load = SceneManager::Current().LoadSceneAsync(sceneName);
    asyncOperation = load;
    LoadingSlider->SetFillAmount(load->progress());
    co_await Until(*load);
    // Replaced by a newer press: that load reports for itself.
    if (load->switched() || asyncOperation != load) co_return;
    // The scene manager has logged why. The dialog under the loading screen stays usable, so the
    // player can choose another way out.
    Log::Write("UIManager: loading scene \"" + sceneName + "\" failed; staying in this scene");
    asyncOperation.reset();
    LoadingDialouge->SetActive(false);
}

}  // namespace ms

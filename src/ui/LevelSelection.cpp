/*
 * Opens the unlocked level buttons and loads the chosen scene behind a dialog. Both button
 * handlers start the Loading sequence, which publishes its operation in asyncLevelLoad.
 * FixedUpdate reads the progress from there for the bar until the scene switches or the load
 * fails.
 */
#include "ui/LevelSelection.h"

#include "level/ProgressStore.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Bind.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/scene/SceneLoadOperation.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Platform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace ms {

void LevelSelection::Bind(TypeBuilder<LevelSelection>& t) {
    t.State("asyncLevelLoad", &LevelSelection::asyncLevelLoad)
     .State("myAudio", &LevelSelection::myAudio)
     .Field("LoadingFiller", &LevelSelection::LoadingFiller)
     .Field("LoadingDailog", &LevelSelection::LoadingDailog)
     .Field("levelBtns", &LevelSelection::levelBtns)
     .State("unlocklevels", &LevelSelection::unlocklevels)
     .Method("SelectLevel", &LevelSelection::SelectLevel)
     .Method("BackToMenu", &LevelSelection::BackToMenu);
}

void LevelSelection::Start() {
    myAudio = GetComponent<AudioSource>();
    unlocklevels = ProgressStore::ReadInt(ProgressStore::kUnlockedLevels);
    // The bound is inclusive: a stored 2 opens buttons 0, 1 and 2. The size check covers a stored
    // number beyond the last button.
    for (int i = 0; i <= unlocklevels && i < static_cast<int>(levelBtns.size()); ++i) {
        levelBtns[static_cast<std::size_t>(i)]->GetComponent<Button>()->interactable = true;
    }
    Platform::Events().ProgressionEvent("start", "Level Selection");
    Platform::Screen().sleepTimeout = ScreenSettings::kNeverSleep;
}

// Physics steps follow game time: at a time scale of 0 the bar stands while the load goes on.
void LevelSelection::FixedUpdate() {
    // Empty until a button is pressed, and again after a failed load.
    if (!asyncLevelLoad) return;
    Image* image = LoadingFiller ? LoadingFiller->gameObject().GetComponent<Image>() : nullptr;
    if (!image) {
        Log::Write("Async not loaded!");
        return;
    }
    image->SetFillAmount(asyncLevelLoad->progress());
}

void LevelSelection::SelectLevel(int levelNo) {
    myAudio->Play();
    // Buttons pass numbers from 1 while the store counts from 0, so level 3 is saved as 2. It is
    // written before the load starts, so the value is in place when the new scene opens.
    ProgressStore::WriteInt(ProgressStore::kCurrentLevel, levelNo - 1);
    StartSequence(Loading("GamePlay"), "Loading");
}

void LevelSelection::BackToMenu() {
    myAudio->Play();
    StartSequence(Loading("MainMenu"), "Loading");
}

// The name is taken by value because the coroutine uses it after its wait, when a caller's string
// could be gone.
Sequence LevelSelection::Loading(std::string LevelName) {
    LoadingDailog->gameObject().SetActive(true);
    // Kept here as well: a second press replaces asyncLevelLoad, and this wait must outlive that.
    const std::shared_ptr<SceneLoadOperation> load = SceneManager::Current().LoadSceneAsync(LevelName);
    asyncLevelLoad = load;
    co_await Until(*load);
    // Only the latest load may clean up. If a second press has replaced it, the dialog and
    // asyncLevelLoad belong to the newer sequence.
    if (load->switched() || asyncLevelLoad != load) co_return;
    // The scene manager has logged why; the buttons stay usable.
    Log::Write("LevelSelection: loading scene \"" + LevelName + "\" failed; staying in this scene");
    // Clearing this stops FixedUpdate from moving the bar for the failed load.
    asyncLevelLoad.reset();
    LoadingDailog->gameObject().SetActive(false);
}

}  // namespace ms

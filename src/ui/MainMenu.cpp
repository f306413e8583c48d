/*
 * Runs the menu's buttons and the loading bar. PlayButton shows the dialog and starts Loading,
 * which shares its operation with Update through asyncLevelLoad. The two store buttons play a
 * sound and hand a configured address to the opener, leaving the menu's own state alone.
 */
#include "ui/MainMenu.h"

#include <algorithm>

#include "platform/audio/AudioSource.h"
#include "platform/core/Bind.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/scene/SceneLoadOperation.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Platform.h"
#include "platform/ui/Image.h"

namespace ms {

void MainMenu::Bind(TypeBuilder<MainMenu>& t) {
    t.Field("LoadingDailog", &MainMenu::LoadingDailog)
     .Field("startBtnSound", &MainMenu::startBtnSound)
     .Field("LoadingImage", &MainMenu::LoadingImage)
     .State("asyncLevelLoad", &MainMenu::asyncLevelLoad)
     .State("myAudio", &MainMenu::myAudio)
     .Method("PlayButton", &MainMenu::PlayButton)
     .Method("MoreGamesButton", &MainMenu::MoreGamesButton)
     .Method("RateUsButton", &MainMenu::RateUsButton);
}

void MainMenu::Start() {
    // The button handlers use this source without a check, so the object must carry an
    // AudioSource.
    myAudio = GetComponent<AudioSource>();
    Platform::Events().ProgressionEvent("start", "MainMenu");
    Platform::Screen().sleepTimeout = ScreenSettings::kNeverSleep;
}

// Every frame, so the bar moves while the time scale left by a level is 0.
void MainMenu::Update() {
    // Before the first press, and after a failed load, there is no progress to show.
    if (!asyncLevelLoad) return;
    if (!LoadingImage) {
        Log::Write("Async not loaded!");
        return;
    }
    LoadingImage->SetFillAmount(std::clamp(asyncLevelLoad->progress(), 0.0f, 1.0f));
}

void MainMenu::PlayButton() {
    myAudio->PlayOneShot(startBtnSound.Get());
    LoadingDailog->gameObject().SetActive(true);
    StartSequence(Loading("LevelSelection"), "Loading");
}

void MainMenu::MoreGamesButton() {
    myAudio->Play();
    // The address is looked up on each press, not kept in the component.
    Platform::Opener().Open(Platform::Config().Get("makerStorePage"));
}

void MainMenu::RateUsButton() {
    myAudio->Play();
    Platform::Opener().Open(Platform::Config().Get("gameStorePage"));
}

// Taken by value so that the name lives in the coroutine's own frame and can still be logged after
// the wait.
Sequence MainMenu::Loading(std::string LevelName) {
    // Kept here as well: a second press replaces asyncLevelLoad, and this wait must outlive that.
    const std::shared_ptr<SceneLoadOperation> load = SceneManager::Current().LoadSceneAsync(LevelName);
    asyncLevelLoad = load;
    co_await Until(*load);
    // A switched scene needs no cleanup, and a load replaced by a newer press must not hide the
    // dialog that the newer one is using.
    if (load->switched() || asyncLevelLoad != load) co_return;
    // The scene manager has logged why; the menu stays usable.
    Log::Write("MainMenu: loading scene \"" + LevelName + "\" failed; staying in the menu");
    // Dropping the failed operation makes Update leave the bar alone.
    asyncLevelLoad.reset();
    LoadingDailog->gameObject().SetActive(false);
}

}  // namespace ms

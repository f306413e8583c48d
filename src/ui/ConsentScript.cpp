#include "ui/ConsentScript.h"

#include "level/ProgressStore.h"
#include "platform/core/Bind.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Platform.h"

namespace ms {

void ConsentScript::Bind(TypeBuilder<ConsentScript>& t) {
    t.Field("nextSceneIndex", &ConsentScript::nextSceneIndex)
     .Field("PrivacyPolicyLink", &ConsentScript::PrivacyPolicyLink)
     .Field("TermConditionsLink", &ConsentScript::TermConditionsLink)
     .State("dialog", &ConsentScript::dialog)
     .Method("openPrivacyPolicy", &ConsentScript::openPrivacyPolicy)
     .Method("openTermPolicy", &ConsentScript::openTermPolicy)
     .Method("Yes", &ConsentScript::Yes)
     .Method("No", &ConsentScript::No);
}

void ConsentScript::Awake() {
    if (PrivacyPolicyLink.empty()) PrivacyPolicyLink = Platform::Config().Get("privacyPolicy");
    if (TermConditionsLink.empty()) TermConditionsLink = Platform::Config().Get("termsAndConditions");
}

void ConsentScript::Start() {
    // Whatever the player answers later: the answer is kept by the game, not passed to the service.
    Platform::Ads().Initialize(true);
    Transform* panel = transform().GetChild(0);
    dialog = panel ? &panel->gameObject() : nullptr;
    if (ProgressStore::ReadInt(ProgressStore::kIsFirstTime, 0) != 0) {
        No();
        return;
    }
    dialog->SetActive(true);
}

// The opener takes plain http(s) addresses only and starts the browser without a shell.
void ConsentScript::openPrivacyPolicy() { Platform::Opener().Open(PrivacyPolicyLink); }

void ConsentScript::openTermPolicy() { Platform::Opener().Open(TermConditionsLink); }

void ConsentScript::Yes() {
    ProgressStore::WriteInt(ProgressStore::kIsFirstTime, 1);
    dialog->SetActive(false);
    SceneManager::Current().LoadScene(nextSceneIndex);
}

// Stores nothing, so the dialog comes back at the next start.
void ConsentScript::No() {
    dialog->SetActive(false);
    SceneManager::Current().LoadScene(nextSceneIndex);
}

}  // namespace ms

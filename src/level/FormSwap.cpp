/*
 * Exchanges the croc and the tiger as the form in play and keeps the button groups in step.
 * TakeOff and LeaveTiger ask TigerInPlay first, so a repeated TakeOff only sets buttons and a
 * repeated LeaveTiger does nothing; Landed changes buttons alone. GameManager, UIManager and
 * followCamera must be set before a swap, because Swap writes to all three.
 */
#include "level/FormSwap.h"

#include "level/GameManager.h"
#include "level/SceneLookups.h"
#include "platform/core/Bind.h"
#include "platform/core/GameObject.h"
#include "platform/standins/FollowCamera.h"
#include "platform/standins/HelicopterController.h"
#include "platform/standins/MiniMap.h"
#include "platform/ui/Image.h"
#include "ui/UIManager.h"

namespace ms {
namespace {

// Positions in UIManager.dummyImages, which therefore needs at least four entries; 0 and 2 belong
// to the robot and the bike.
constexpr int kCrocIcon = 1;
constexpr int kTigerIcon = 3;

}  // namespace

void FormSwap::Bind(TypeBuilder<FormSwap>& t) {
    t.Field("followCamera", &FormSwap::followCamera)
     .Field("crocButtons", &FormSwap::crocButtons)
     .Field("tigerButtons", &FormSwap::tigerButtons)
     .Field("flightButtons", &FormSwap::flightButtons)
     .Method("TakeOff", &FormSwap::TakeOff)
     .Method("Landed", &FormSwap::Landed)
     .Method("LeaveTiger", &FormSwap::LeaveTiger);
}

// Goes by the tiger object's own active flag, not by activePlayer; without a UIManager or a tiger
// the answer is false.
bool FormSwap::TigerInPlay() const {
    const UIManager* ui = UIManager::instance.Get();
    const GameObject* tiger = ui ? ui->FlightHorse.Get() : nullptr;
    return tiger && tiger->activeSelf();
}

void FormSwap::Show(const std::vector<Ref<GameObject>>& objects, bool shown) {
    for (const Ref<GameObject>& o : objects) o->SetActive(shown);
}

void FormSwap::Swap(GameObject& from, GameObject& to) {
    // Only the heading passes over: a form never takes over another's lean.
    const float yaw = from.transform().eulerAngles().y;
    // A form pitched by 20 degrees with a yaw of 90 hands over pitch 0 and yaw 90.
    to.transform().SetPositionAndRotation(from.transform().position(), Quat::Euler(0.0f, yaw, 0.0f));
    from.SetActive(false);
    to.SetActive(true);
    GameManager& game = *GameManager::instance;
    game.activePlayer = &to;
    game.miniMapControl->target = &to.transform();
    followCamera->target = &ChildAt(to.transform(), 0, "camera target (child 0) of '" + to.name() + "'");
    // The HUD icon follows: the tiger has its own, after the robot, croc and bike icons.
    UIManager& ui = *UIManager::instance;
    const int icon = &to == ui.FlightHorse.Get() ? kTigerIcon : kCrocIcon;
    Need(ui.dummy.Get(), "UIManager.dummy").overrideSprite = At(ui.dummyImages, icon, "UIManager.dummyImages");
}

void FormSwap::TakeOff() {
    if (!TigerInPlay()) {
        Swap(*GameManager::instance->crocPlayer, *UIManager::instance->FlightHorse);
        Show(crocButtons, false);
    }
    Show(tigerButtons, false);
    Show(flightButtons, true);
}

void FormSwap::Landed() {
    Show(flightButtons, false);
    Show(tigerButtons, true);
}

void FormSwap::LeaveTiger() {
    if (!TigerInPlay()) return;
    UIManager& ui = *UIManager::instance;
    GameObject& tiger = *ui.FlightHorse;
    const HelicopterController* flight = tiger.GetComponent<HelicopterController>();
    // Flight has to end before the swap, while the tiger is still the active form; an enabled
    // HelicopterController is the sign that it is flying.
    if (flight && flight->IsEnabled()) ui.OnExitFlightMode();
    Swap(tiger, *GameManager::instance->crocPlayer);
    Show(flightButtons, false);
    Show(tigerButtons, false);
    Show(crocButtons, true);
}

}  // namespace ms

#include "level/SceneLookups.h"
#include "platform/animationcomp/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/physicscomp/BoxCollider.h"
#include "platform/physicscomp/CharacterController.h"
#include "platform/standins/HelicopterController.h"
#include "player/TigerController.h"
#include "ui/UIManager.h"

namespace ms {
namespace {

// The gun's two poses, applied absolutely so that repeated switches never add up.
const Vec3 kFlightGunPose{57.0f, -90.0f, -180.0f};
const Vec3 kGroundGunPose{93.0f, -90.0f, 180.0f};

template <class T> T& On(GameObject& object, const char* what) {
    return Need(object.GetComponent<T>(), std::string(what) + " on '" + object.name() + "'");
}

// Flight: the box and the flight controller on, the ground controller and its mover off; the
// ground the other way round.
void SwitchControllers(GameObject& horse, bool flying) {
    On<BoxCollider>(horse, "BoxCollider").SetEnabled(flying);
    On<HelicopterController>(horse, "HelicopterController").SetEnabled(flying);
    On<TigerController>(horse, "TigerController").SetEnabled(!flying);
    On<CharacterController>(horse, "CharacterController").SetEnabled(!flying);
}

}  // namespace

void UIManager::OnPressFlightMode() {
    SwitchControllers(*FlightHorse, true);
    FlightCam->SetActive(true);
    RiseButton->SetActive(true);
    FallButton->SetActive(true);
    ExitFlightModeButton->SetActive(true);
    FlightModeButton->SetActive(false);
    FlightModeGun->transform().SetLocalEulerAngles(kFlightGunPose);
    WingOpenAnimation1->SetEnabled(true);
    WingOpenAnimation2->SetEnabled(true);
    RobotTransformButton->SetActive(false);
}

void UIManager::OnExitFlightMode() {
    SwitchControllers(*FlightHorse, false);
    FlightCam->SetActive(false);
    RiseButton->SetActive(false);
    FallButton->SetActive(false);
    ExitFlightModeButton->SetActive(false);
    FlightModeButton->SetActive(true);
    FlightModeGun->transform().SetLocalEulerAngles(kGroundGunPose);
    WingOpenAnimation1->SetEnabled(false);
    WingOpenAnimation2->SetEnabled(false);
    FlapWing1->SetActive(false);
    FlapWing2->SetActive(false);
    SteadyWing1->SetActive(true);
    SteadyWing2->SetActive(true);
    // Off and on again: both opening animations start over from their entry state.
    WingOpenAnimation1->SetEnabled(true);
    WingOpenAnimation2->SetEnabled(true);
    RobotTransformButton->SetActive(true);
    Invoke("WingCloser", 1.0f);
}

void UIManager::WingCloser() {
    WingOpenAnimation1->SetEnabled(false);
    WingOpenAnimation2->SetEnabled(false);
}

}  // namespace ms

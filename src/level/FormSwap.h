#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace ms {

class FollowCamera;

// The croc's winged companion: swaps the croc in play for the tiger (`UIManager.FlightHorse`) where
// the croc stands, and back. The take-off button calls `TakeOff` before `UIManager.OnPressFlightMode`,
// the landing button `Landed` after `UIManager.OnExitFlightMode`, and the robot button `LeaveTiger`
// before `GameManager.Transformation(1)`, so that the change back into the robot finds the croc.
//
// A swap sets `GameManager.activePlayer`, the minimap's target and `followCamera`'s target (the form's
// child 0), and which buttons of the croc panel show: `crocButtons` with the croc, `tigerButtons`
// (the tiger's ground weapons) with the tiger on the ground, `flightButtons` with the tiger in flight.
// Button calls run whether or not a component is enabled, so the tiger's ground buttons must go in
// flight for its ground weapons to stay out of use.
class FormSwap : public Component {
    MS_COMPONENT(FormSwap, Component)
public:
    static void Bind(TypeBuilder<FormSwap>& t);

    void TakeOff();
    void Landed();
    void LeaveTiger();

    Ref<FollowCamera> followCamera;
    std::vector<Ref<GameObject>> crocButtons;
    std::vector<Ref<GameObject>> tigerButtons;
    std::vector<Ref<GameObject>> flightButtons;

    // True while the tiger, not the croc, is the form in play.
    bool TigerInPlay() const;

private:
    // Puts `to` where `from` stands and makes it the form in play.
    void Swap(GameObject& from, GameObject& to);
    static void Show(const std::vector<Ref<GameObject>>& objects, bool shown);
};

}  // namespace ms

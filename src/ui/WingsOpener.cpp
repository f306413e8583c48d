/*
 * Swaps the folded pair of wings for the flapping pair by switching four objects on or off.
 */
#include "ui/WingsOpener.h"

#include "platform/core/Bind.h"
#include "platform/core/GameObject.h"

namespace ms {

void WingsOpener::Bind(TypeBuilder<WingsOpener>& t) {
    t.Field("WingLeft", &WingsOpener::WingLeft)
     .Field("WingRight", &WingsOpener::WingRight)
     .Field("SteadyWingOther", &WingsOpener::SteadyWingOther)
     .Method("ReplaceWings", &WingsOpener::ReplaceWings);
}

void WingsOpener::ReplaceWings() {
    WingLeft->SetActive(true);
    WingRight->SetActive(true);
    SteadyWingOther->SetActive(false);
    // Its own object goes last, once the flapping pair is already showing.
    gameObject().SetActive(false);
}

}  // namespace ms

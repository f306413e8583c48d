#pragma once

#include "platform/core/Component.h"

namespace ms::combat {

// A contact damage volume: whatever it runs into takes a fixed amount, by tag, at every new contact;
// the player included. It keeps no state and is never removed by a hit.
//
// It lives in its own namespace because ms::Destroy is the engine's removal call; game code keeps
// calling that one as ::ms::Destroy(...) wherever this class is visible.
class Destroy : public Component {
    MS_COMPONENT(Destroy, Component)
public:
    static void Bind(TypeBuilder<Destroy>& t);

    void OnCollisionEnter(const Contact& contact) override;
};

}  // namespace ms::combat

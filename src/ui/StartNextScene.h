#pragma once

#include "platform/core/Component.h"
#include "platform/core/Sequence.h"

namespace ms {

// The splash: shows its scene for 6 s of game time, then loads the build index `mNextScene` in its
// place.
class StartNextScene : public Component {
    MS_COMPONENT(StartNextScene, Component)
public:
    static void Bind(TypeBuilder<StartNextScene>& t);

    void Start() override;

    int mNextScene = 1;

private:
    Sequence PlayScene();
};

}  // namespace ms

#pragma once

#include <string>

#include "platform/core/Component.h"

namespace ms {

// Makes the "+ N" label on the same object pop, rise and fade: each time the object is shown or its
// text changes, the text starts `popScale` times its size and settles within 0.15 s, rises `rise`
// canvas units with an easing out, and fades from `fadeFrom` seconds to nearly clear at `life`.
class RewardLabel : public Component {
    MS_COMPONENT(RewardLabel, Component)
public:
    static void Bind(TypeBuilder<RewardLabel>& t);

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    float rise = 36.0f;
    float popScale = 1.35f;
    float fadeFrom = 0.9f;
    float life = 1.5f;

private:
    void Restart();
    void Apply();

    float age_ = 0.0f;
    bool captured_ = false;
    float baseY_ = 0.0f;
    int baseSize_ = 0;
    float baseAlpha_ = 1.0f;
    std::string lastText_;
};

}  // namespace ms

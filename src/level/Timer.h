#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace ms {

class Slider;

// The level's countdown. It starts stopped, so the intro takes no time from the level; once the time
// left drops below zero it stops for good and the level is lost.
class Timer : public Component {
    MS_COMPONENT(Timer, Component)
public:
    static void Bind(TypeBuilder<Timer>& t);

    void StartTimer(float from);
    void Update() override;

    float timeLeft = 300.0f;
    bool stop = true;
    Ref<Slider> timeSlider;
};

}  // namespace ms

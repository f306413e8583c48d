#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace ms {

class Slider;

// The level's countdown. It starts stopped, so the intro takes no time from the level; once the time
// left drops below zero it stops for good and the level is lost. The count itself is kept in double
// from the game clock, so that thousands of float steps cannot move the loss by a frame; `timeLeft`
// shows it.
class Timer : public Component {
    MS_COMPONENT(Timer, Component)
public:
    static void Bind(TypeBuilder<Timer>& t);

    void OnEnable() override;
    void StartTimer(float from);
    void Update() override;

    float timeLeft = 300.0f;
    bool stop = true;
    Ref<Slider> timeSlider;

private:
    float Shown() const;  // `exactLeft_` as the float field holds it

    double exactLeft_ = 300.0;
    double countedTo_ = 0.0;  // game time the countdown has taken its steps up to
};

}  // namespace ms

#include "level/Timer.h"

#include "platform/core/Bind.h"
#include "platform/core/Engine.h"
#include "platform/ui/Slider.h"
#include "ui/UIManager.h"

namespace ms {

void Timer::Bind(TypeBuilder<Timer>& t) {
    t.State("timeLeft", &Timer::timeLeft)
     .State("stop", &Timer::stop)
     .Field("timeSlider", &Timer::timeSlider)
     .Method("StartTimer", &Timer::StartTimer);
}

void Timer::StartTimer(float from) {
    stop = false;
    timeLeft = from;
    timeSlider->SetMaxValue(from);
}

void Timer::Update() {
    if (stop) return;
    timeLeft -= Time::deltaTime();
    // Exactly zero is still in time; the next frame takes it below.
    if (timeLeft < 0.0f) {
        stop = true;
        UIManager::instance->GameOverUI(false);
    }
    timeSlider->SetValue(timeLeft);
}

}  // namespace ms

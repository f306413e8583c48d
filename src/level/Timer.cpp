#include "level/Timer.h"

#include <cmath>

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

namespace {

// Sums of frame steps carry rounding noise far below this; a remainder within it is exactly zero,
// as the clock's own waits treat an end they meet.
constexpr double kZeroTolerance = 1e-6;

}  // namespace

float Timer::Shown() const {
    return std::abs(exactLeft_) <= kZeroTolerance ? 0.0f : static_cast<float>(exactLeft_);
}

void Timer::OnEnable() { countedTo_ = Time::time(); }

void Timer::StartTimer(float from) {
    stop = false;
    timeLeft = from;
    exactLeft_ = from;
    timeSlider->SetMaxValue(from);
}

void Timer::Update() {
    // The frame's step in double, from the game clock (the float step is rounded).
    const double now = Time::time();
    const double step = now - countedTo_;
    countedTo_ = now;
    if (stop) return;
    // A value written from outside (a test, a scenario) counts on from there.
    if (timeLeft != Shown()) exactLeft_ = timeLeft;
    exactLeft_ -= step;
    timeLeft = Shown();
    // Exactly zero is still in time; the next frame takes it below.
    if (exactLeft_ < -kZeroTolerance) {
        stop = true;
        UIManager::instance->GameOverUI(false);
    }
    timeSlider->SetValue(timeLeft);
}

}  // namespace ms

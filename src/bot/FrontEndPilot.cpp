/*
 * At most one button is tried per call: wait screens are tested first, then the ways in order,
 * while `looking_` and `lookingSince_` carry the looking time from frame to frame.
 */
#include "bot/FrontEndPilot.h"

#include "bot/BotHands.h"
#include "bot/Perception.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace ms {

bool FrontEndPilot::Step(const Scene& scene, BotHands& hands, double now) {
    for (const std::string& path : settings_.waitScreens) {
        const GameObject* screen = scene.FindByPath(path);
        if (screen && screen->activeInHierarchy()) {
            looking_.clear();
            return true;
        }
    }
    for (const std::string& path : settings_.ways) {
        if (!Perception::PressableButton(scene, path)) continue;
        if (looking_ != path) {
            looking_ = path;
            lookingSince_ = now;
        }
        // A tap that fails leaves the timer as it is, so the next frame tries again.
        if (now - lookingSince_ >= settings_.lookSeconds && hands.Tap(scene, path)) {
            ++taps_;
            looking_.clear();
        }
        return true;
    }
    looking_.clear();
    return false;
}

}  // namespace ms

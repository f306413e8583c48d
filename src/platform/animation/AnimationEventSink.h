#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "platform/core/Math.h"

namespace ms {

// The optional argument of a clip event: none, an int, a float or a string.
using AnimationEventArg = std::variant<std::monostate, int, float, std::string>;

// Receives what an animator produces during one Update. Handlers may set parameters or call Reset on
// the animator that is updating (the rest of that Update is then dropped), but must not destroy it.
class AnimationEventSink {
public:
    virtual ~AnimationEventSink() = default;
    virtual void OnAnimationEvent(std::string_view functionName, const AnimationEventArg& arg) = 0;
    // Movement of the object in its own local frame, and its turn about Y in degrees, for this Update.
    virtual void OnRootMotion(const Vec3& deltaPosition, float deltaYaw) {
        (void)deltaPosition;
        (void)deltaYaw;
    }
};

}  // namespace ms

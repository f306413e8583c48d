/*
 * Turns the yaw into a flat unit vector: 0 degrees gives +Z, 90 gives +X.
 */
#include "bot/BotView.h"

#include <cmath>

namespace ms {

Vec3 BotView::Facing() const {
    const float r = facingYaw * kDeg2Rad;
    return {std::sin(r), 0, std::cos(r)};
}

}  // namespace ms

#pragma once

#include "platform/core/Math.h"

namespace ms {

// A full-screen tint that fades out: the player hurt. Game code starts it; the window draws it as
// a vignette over the 3D view, under the HUD. A new flash only replaces a fading one that is now
// weaker. One per program, like the screen.
class ScreenFlash {
public:
    // `strength` 0..1 scales the colour's alpha; it fades to nothing over `fadeSeconds`.
    static void Start(const Color& color, float strength, float fadeSeconds);
    static void Update(float dt);
    static void Reset();
    // The tint now, its alpha already faded; alpha 0 when there is none.
    static Color Current();
};

}  // namespace ms

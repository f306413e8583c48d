#pragma once

#include <string>
#include <string_view>

namespace ms {

// The input layer that game code reads: axes ("Horizontal", "Vertical") in -1..1 and named buttons
// ("FireBullets", "FireMissile"), held and pressed this frame. Devices and the scenario runner write
// it; the engine clears the per-frame edges at the start of each frame.
class Input {
public:
    static float GetAxis(std::string_view name);
    static bool GetButton(std::string_view name);
    static bool GetButtonDown(std::string_view name);
    static bool GetButtonUp(std::string_view name);

    static void SetAxis(std::string_view name, float value);  // clamped to -1..1
    static void SetButton(std::string_view name, bool held);
    static void BeginFrame();
    static void Reset();
};

}  // namespace ms

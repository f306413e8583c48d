#pragma once

#include <string>
#include <string_view>

namespace ms {

class GameObject;

// What a player (or a stand-in for one) did to the game in one step: an input-layer axis or button
// changed, or a HUD button was pressed, let go, clicked or tapped.
struct InputEvent {
    enum class Kind { Axis, Button, Press, Release, Click, Tap };
    Kind kind = Kind::Axis;
    std::string name;  // the axis or input button, or the HUD button's object path (see InputTape::PathOf)
    float value = 0;   // an axis's value; 1 or 0 for a button held or let go
};

// The one place where input enters the engine: the input layer (Input) and HUD buttons (Button) hand
// each change to the recorder set here, whichever device, autoplayer or script made it. Only the
// outermost change is handed on: a button pressed by another button's bindings, or anything done
// while a replay applies its own events, follows from what was recorded and is not recorded again.
class InputRecorder {
public:
    virtual ~InputRecorder() = default;
    virtual void Record(const InputEvent& event) = 0;
};

class InputTape {
public:
    // Null stops recording. The recorder must outlive its use.
    static void SetRecorder(InputRecorder* recorder);
    static InputRecorder* Recorder();

    // Called by Input and Button: true when the change is to be recorded.
    static bool Recording();
    static void Record(const InputEvent& event);

    // While one lives, nothing is recorded (a replay applying events, a script step recorded whole).
    class Paused {
    public:
        Paused();
        ~Paused();
        Paused(const Paused&) = delete;
        Paused& operator=(const Paused&) = delete;
    };

    // A HUD button's depth: Button calls this around its own actions so that nested ones are not
    // recorded.
    class Nested {
    public:
        Nested();
        ~Nested();
        Nested(const Nested&) = delete;
        Nested& operator=(const Nested&) = delete;
        bool Outermost() const { return outermost_; }

    private:
        bool outermost_;
    };

    // "/A/B/C" from the scene root, with "#N" after a name that N earlier siblings share
    // ("/HUD/Panel/Button#1"), so that the path names one object; FindPath reads it back in the
    // current engine's active scene (null when it names nothing).
    static std::string PathOf(const GameObject& object);
    static GameObject* FindPath(std::string_view path);
};

}  // namespace ms

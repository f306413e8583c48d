#pragma once

namespace ms {

class BotHands;
class RandomGenerator;
class Scene;
class Steering;
struct BotView;

// What a form's tactics get each frame: the screen as seen, and the hands to act with.
struct TacticsContext {
    const Scene& scene;
    const BotView& view;
    BotHands& hands;
    Steering& steering;
    RandomGenerator& rng;
    float deltaTime;
};

// How the autoplayer fights in one player form. Each form is one small piece; the autoplayer hands
// the controls to the one whose control panel is on screen.
class FormTactics {
public:
    virtual ~FormTactics() = default;
    virtual const char* Name() const = 0;
    // True while this form's controls are shown.
    virtual bool InCharge(const Scene& scene) const = 0;
    virtual void Act(TacticsContext& context) = 0;
    // The form was left or the scene changed: forget plans.
    virtual void Reset() {}
};

}  // namespace ms

#pragma once

#include <vector>

#include "platform/physics/PhysicsTypes.h"

namespace ms {

// Turns the set of pairs touching after each step into Enter/Stay/Exit events. Works on sorted
// vectors that keep their capacity, so a steady scene allocates nothing per step.
class ContactTracker {
public:
    // One touching pair as found this step; a.collider < b.collider. `depth` ranks candidates
    // for the same pair (the deepest point wins).
    struct Touch {
        ContactEvent contact;  // phase unused
        float depth = 0.0f;
    };

    // Clears and returns the list the world fills with this step's touches (any order, duplicates
    // allowed).
    std::vector<Touch>& BeginStep();
    // Diffs this step's touches against the previous step's and builds the event list.
    void EndStep();

    // The collider is leaving the simulation (disabled or removed): its ongoing pairs get an Exit in
    // the next event list, and are not reported again unless they touch anew.
    void Forget(ColliderId collider);

    const std::vector<ContactEvent>& Events() const { return events_; }

private:
    std::vector<Touch> current_;
    std::vector<Touch> previous_;
    std::vector<ContactEvent> pendingExits_;
    std::vector<ContactEvent> events_;
};

}  // namespace ms

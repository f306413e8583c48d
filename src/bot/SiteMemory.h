#pragma once

#include <vector>

#include "platform/core/Math.h"

namespace ms {

struct BotView;

// Where enemies have turned up, as a player learns it from the minimap: the places first seen
// holding an enemy, whether each is now seen empty, and since when. Enemies come back where they
// were, so with none in view the next place worth walking to is the one that will be ready soonest.
class SiteMemory {
public:
    struct Settings {
        float mergeRadius = 8.0f;      // sightings closer than this are one place
        float viewMargin = 8.0f;       // a place this far inside the map's edge is surely shown
        float respawnSeconds = 12.0f;  // an emptied place is worth a visit again after this
        float walkSpeed = 6.0f;        // units per second, to weigh distance against waiting
        float missPenalty = 15.0f;     // seconds added per visit that found the place still empty
        int capacity = 48;
    };

    SiteMemory() = default;
    explicit SiteMemory(const Settings& settings) : settings_(settings) {}

    void Observe(const BotView& view);
    // The place to head for (or wait at) when no enemy is in view, and the seconds until one may
    // be met there (walking or waiting); false with none remembered.
    bool Next(const BotView& view, Vec3& place, double& seconds) const;
    void Clear();

    int Count() const { return static_cast<int>(sites_.size()); }

private:
    struct Site {
        Vec3 at;
        bool occupied = true;
        double emptySince = 0;  // when it was last seen to turn (or stay) empty
        int misses = 0;
    };
    double Cost(const Site& site, const BotView& view) const;

    Settings settings_;
    std::vector<Site> sites_;
    std::vector<Vec3> lastSeen_;  // enemy places of the previous look, to tell new markers from old
};

}  // namespace ms

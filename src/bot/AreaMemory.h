#pragma once

#include <cstdint>
#include <unordered_set>

#include "platform/core/Math.h"

namespace ms {

struct BotView;

// The parts of the ground the player has had on the minimap, in square cells: where to look next
// for enemies it has not met yet. A cell it cannot get close to (behind a wall) is given up.
class AreaMemory {
public:
    struct Settings {
        float cellSize = 24.0f;
        float seenRadius = 55.0f;     // cells whose middle came this close have been looked over
        int searchCells = 10;         // how far out, in cells, an unseen cell is looked for
        float giveUpSeconds = 4.0f;   // no step closer to the cell for this long: give it up,
                                      // with the cells around it and behind it
        float giveUpCone = 30.0f;     // degrees either side of the way to a given-up cell
    };

    AreaMemory() = default;
    explicit AreaMemory(const Settings& settings) : settings_(settings) {}

    void Observe(const BotView& view);
    // The middle of the nearest cell not looked over yet; false when all around are.
    bool Next(const BotView& view, Vec3& place);
    void Clear();

    bool Seen(const Vec3& at) const { return seen_.count(Key(Cell(at.x), Cell(at.z))) != 0; }
    // Counts the cell at `at` as looked over (nothing to look for there: no ground, say).
    void MarkSeen(const Vec3& at) { seen_.insert(Key(Cell(at.x), Cell(at.z))); }

private:
    int Cell(float v) const;
    static std::int64_t Key(int x, int z) { return (static_cast<std::int64_t>(x) << 32) ^ static_cast<std::uint32_t>(z); }
    Vec3 Middle(int x, int z) const;
    void GiveUp(const Vec3& from);

    Settings settings_;
    std::unordered_set<std::int64_t> seen_;
    int goalX_ = 0, goalZ_ = 0;
    bool hasGoal_ = false;
    float goalBest_ = 0;      // the closest the player has come to the goal
    double goalProgressAt_ = 0;
};

}  // namespace ms

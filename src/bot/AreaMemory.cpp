/*
 * Remembers which square ground cells have been looked over and leads a walk to the nearest one
 * that has not. Observe adds the cells round the player to a set of keys, and Next reads that set,
 * so the two belong together each frame, Observe first. Next holds one goal across calls and drops
 * it once it is seen or no longer being approached; in the second case GiveUp adds the cells that
 * way to the same set.
 */
#include "bot/AreaMemory.h"

#include <cmath>
#include <cstdlib>

#include "bot/BotView.h"

namespace ms {
namespace {

float FlatDistance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

// Floor, not a plain cast: at cell size 24, -1 falls in cell -1 and 1 in cell 0, where truncation
// would put both in cell 0.
int AreaMemory::Cell(float v) const { return static_cast<int>(std::floor(v / settings_.cellSize)); }

Vec3 AreaMemory::Middle(int x, int z) const {
    return {(static_cast<float>(x) + 0.5f) * settings_.cellSize, 0, (static_cast<float>(z) + 0.5f) * settings_.cellSize};
}

// The goal's cell and timers may stay stale, as Next reads them only while hasGoal_ is set.
void AreaMemory::Clear() {
    seen_.clear();
    hasGoal_ = false;
}

void AreaMemory::Observe(const BotView& view) {
    if (!view.mapShown) return;
    // Rounded up with one to spare, since the player may stand anywhere in its cell: 55 / 24 gives
    // 3, plus 1 makes 4 cells each way.
    const int reach = static_cast<int>(std::ceil(settings_.seenRadius / settings_.cellSize)) + 1;
    const int cx = Cell(view.centre.x), cz = Cell(view.centre.z);
    for (int x = cx - reach; x <= cx + reach; ++x) {
        for (int z = cz - reach; z <= cz + reach; ++z) {
            if (FlatDistance(Middle(x, z), view.centre) <= settings_.seenRadius) seen_.insert(Key(x, z));
        }
    }
}

void AreaMemory::GiveUp(const Vec3& from) {
    // What stopped the walk (a wall that runs on, as often as not) stands before the cells
    // further out that way too.
    const Vec3 goal = Middle(goalX_, goalZ_);
    const float reach = FlatDistance(goal, from);
    const float ax = (goal.x - from.x) / reach, az = (goal.z - from.z) / reach;
    const float cosCone = std::cos(settings_.giveUpCone * kDeg2Rad);
    const int n = settings_.searchCells;
    const int cx = Cell(from.x), cz = Cell(from.z);
    for (int x = cx - n; x <= cx + n; ++x) {
        for (int z = cz - n; z <= cz + n; ++z) {
            const Vec3 m = Middle(x, z);
            const float d = FlatDistance(m, from);
            // The dot product is d times the cosine of the angle off the way to the goal, so this
            // takes cells inside the cone that lie no more than one cell nearer than the goal.
            const bool behind = d >= reach - settings_.cellSize &&
                                ((m.x - from.x) * ax + (m.z - from.z) * az) >= cosCone * d;
            if (behind || (std::abs(x - goalX_) <= 1 && std::abs(z - goalZ_) <= 1)) seen_.insert(Key(x, z));
        }
    }
}

bool AreaMemory::Next(const BotView& view, Vec3& place) {
    const int cx = Cell(view.centre.x), cz = Cell(view.centre.z);
    // Keep to the goal while it is unseen and being closed in on, so the walk does not dither.
    if (hasGoal_ && seen_.count(Key(goalX_, goalZ_)) == 0) {
        const float d = FlatDistance(Middle(goalX_, goalZ_), view.centre);
        // Only a gain of more than one unit on the closest approach restarts the timer, so jitter
        // against a wall does not count as progress.
        if (d < goalBest_ - 1.0f) {
            goalBest_ = d;
            goalProgressAt_ = view.time;
        }
        if (view.time - goalProgressAt_ <= settings_.giveUpSeconds) {
            place = Middle(goalX_, goalZ_);
            return true;
        }
        // The search below then passes over the cells just marked and picks another way.
        GiveUp(view.centre);
    }
    hasGoal_ = false;
    float best = INFINITY;
    const int n = settings_.searchCells;
    for (int x = cx - n; x <= cx + n; ++x) {
        for (int z = cz - n; z <= cz + n; ++z) {
            if (seen_.count(Key(x, z))) continue;
            const float d = FlatDistance(Middle(x, z), view.centre);
            if (d < best) {
                best = d;
                goalX_ = x;
                goalZ_ = z;
                hasGoal_ = true;
            }
        }
    }
    // Nothing unseen within searchCells: `place` is left as it was.
    if (!hasGoal_) return false;
    goalBest_ = best;
    goalProgressAt_ = view.time;
    place = Middle(goalX_, goalZ_);
    return true;
}

}  // namespace ms

#include "bot/SiteMemory.h"

#include <algorithm>
#include <limits>

#include "bot/BotView.h"

namespace ms {
namespace {

float FlatDistance(const Vec3& a, const Vec3& b) {
    Vec3 d = a - b;
    d.y = 0;
    return d.Length();
}

}  // namespace

void SiteMemory::Clear() {
    sites_.clear();
    lastSeen_.clear();
}

void SiteMemory::Observe(const BotView& view) {
    if (!view.mapShown) return;
    std::vector<Vec3> seen;
    seen.reserve(view.enemies.size());
    for (const SeenEnemy& e : view.enemies) seen.push_back(view.centre + e.offset);

    // A marker with none of the last look near it has just come up: remember where.
    for (const Vec3& at : seen) {
        const bool old = std::any_of(lastSeen_.begin(), lastSeen_.end(),
                                     [&](const Vec3& p) { return FlatDistance(p, at) < 1.5f; });
        const bool known = std::any_of(sites_.begin(), sites_.end(), [&](const Site& s) {
            return FlatDistance(s.at, at) < settings_.mergeRadius;
        });
        if (old || known) continue;
        if (static_cast<int>(sites_.size()) >= settings_.capacity) {
            // Make room by forgetting the place that has disappointed most.
            auto worst = std::max_element(sites_.begin(), sites_.end(),
                                          [](const Site& a, const Site& b) { return a.misses < b.misses; });
            sites_.erase(worst);
        }
        Site site;
        site.at = Vec3{at.x, 0, at.z};
        sites_.push_back(site);
    }
    lastSeen_ = std::move(seen);

    const float shown = view.mapRange - settings_.viewMargin;
    for (Site& s : sites_) {
        if (FlatDistance(s.at, view.centre) > shown) continue;
        const bool holds = std::any_of(lastSeen_.begin(), lastSeen_.end(), [&](const Vec3& p) {
            return FlatDistance(p, s.at) < settings_.mergeRadius;
        });
        if (holds) {
            s.occupied = true;
            s.misses = 0;
        } else if (s.occupied) {
            s.occupied = false;
            s.emptySince = view.time;
        } else if (view.time > s.emptySince + 2.0 * settings_.respawnSeconds) {
            // Long past the time it should have filled again: it is worth less each time.
            ++s.misses;
            s.emptySince = view.time;
        }
    }
}

double SiteMemory::Cost(const Site& s, const BotView& view) const {
    const double travel = FlatDistance(s.at, view.centre) / settings_.walkSpeed;
    const double ready = s.occupied ? 0.0 : s.emptySince + settings_.respawnSeconds - view.time;
    return std::max(travel, ready) + settings_.missPenalty * s.misses;
}

bool SiteMemory::Next(const BotView& view, Vec3& place, double& seconds) const {
    double best = std::numeric_limits<double>::infinity();
    const Site* chosen = nullptr;
    for (const Site& s : sites_) {
        const double cost = Cost(s, view);
        // Strictly better only, so equal costs keep the order places were learnt in.
        if (cost < best) {
            best = cost;
            chosen = &s;
        }
    }
    if (!chosen) return false;
    place = chosen->at;
    seconds = best;
    return true;
}

}  // namespace ms

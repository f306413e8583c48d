#include "level/ProgressStore.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <utility>

#include "platform/core/Log.h"
#include "platform/services/Platform.h"

namespace ms {
namespace {

constexpr int kIntMax = std::numeric_limits<int>::max();

// The one table of what each key may hold.
constexpr ProgressStore::Range kRanges[] = {
    {ProgressStore::kCurrentLevel, 0, ProgressStore::kLastLevel},
    {ProgressStore::kUnlockedLevels, 0, ProgressStore::kLastLevel},
    {ProgressStore::kLevelPoints, 0, kIntMax},
    {ProgressStore::kRoboStrength, 0, ProgressStore::kMaxRoboStrength},
    {"RobPower0", 0, 1},
    {"RobPower1", 0, 1},
    {"RobPower2", 0, 1},
    {"RobPower3", 0, 1},
    {"UnlockAnim0", 0, 1},
    {"UnlockAnim1", 0, 1},
    {"UnlockAnim2", 0, 1},
    {"UnlockAnim3", 0, 1},
    {ProgressStore::kStory, 0, 1},
    {ProgressStore::kIsFirstTime, 0, 1},
};

// The nearest value in range; `what` says where the value came from for the log line, which is
// written once per key and value so that a bad store does not flood the log on every read.
int Held(const ProgressStore::Range* range, std::string_view key, int value, const char* what) {
    if (!range || (value >= range->min && value <= range->max)) return value;
    const int held = std::clamp(value, range->min, range->max);
    static std::set<std::pair<std::string, int>, std::less<>> reported;
    if (reported.emplace(std::string(key), value).second) {
        Log::Write("ProgressStore: " + std::string(what) + " " + std::string(key) + " " + std::to_string(value) +
                   " is outside " + std::to_string(range->min) + " to " + std::to_string(range->max) + "; using " +
                   std::to_string(held));
    }
    return held;
}

}  // namespace

const ProgressStore::Range* ProgressStore::RangeOf(std::string_view key) {
    for (const Range& r : kRanges) {
        if (r.key == key) return &r;
    }
    return nullptr;
}

int ProgressStore::ReadInt(std::string_view key, int fallback) {
    return Held(RangeOf(key), key, Platform::Prefs().ReadInt(key, fallback), "stored");
}

void ProgressStore::WriteInt(std::string_view key, int value) {
    Platform::Prefs().WriteInt(key, Held(RangeOf(key), key, value, "value to store for"));
}

int ProgressStore::Add(std::string_view key, int amount) {
    const Range* range = RangeOf(key);
    const std::int64_t sum = std::int64_t{ReadInt(key)} + amount;
    const std::int64_t lo = range ? range->min : std::numeric_limits<int>::min();
    const std::int64_t hi = range ? range->max : kIntMax;
    const int stored = static_cast<int>(std::clamp(sum, lo, hi));
    Platform::Prefs().WriteInt(key, stored);
    return stored;
}

}  // namespace ms

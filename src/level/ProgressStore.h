#pragma once

#include <string_view>

namespace ms {

// The game's saved progress: named integers in the platform's settings store, read afresh at each
// use so that a value written in one scene is seen by the next without any hand-over.
//
// Every key the game keeps has a range that the rest of the game relies on ("CurrentLevel" names an
// existing level object, the power bar counts to 4). A stored value outside it (an edited or damaged
// store) is read as the nearest valid value, so the game stays playable; the first time each bad
// value is met it is logged. Writes are held to the same ranges.
class ProgressStore {
public:
    static constexpr const char* kCurrentLevel = "CurrentLevel";
    static constexpr const char* kUnlockedLevels = "UnlockedLevels";
    static constexpr const char* kLevelPoints = "LevelPoints";
    static constexpr const char* kRoboStrength = "RoboStrength";
    static constexpr const char* kStory = "Story";
    static constexpr const char* kIsFirstTime = "IsFirstTime";

    static constexpr int kLastLevel = 19;
    static constexpr int kMaxRoboStrength = 4;

    struct Range {
        std::string_view key;
        int min;
        int max;  // inclusive
    };
    // The range of `key`, or null for a key the game does not keep.
    static const Range* RangeOf(std::string_view key);

    // The value under `key` (or `fallback` when it was never written), held to the key's range.
    static int ReadInt(std::string_view key, int fallback = 0);
    // Stores `value`, held to the key's range; the platform store makes it durable.
    static void WriteInt(std::string_view key, int value);
    // Stores the value under `key` plus `amount`, saturating at the ends of the key's range (of int
    // for a key without one) instead of wrapping; returns what was stored.
    static int Add(std::string_view key, int amount);
};

}  // namespace ms

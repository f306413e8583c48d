#pragma once

#include <string_view>

namespace ms {

// The game's saved progress: named integers in the platform's settings store, read afresh at each
// use so that a value written in one scene is seen by the next without any hand-over.
class ProgressStore {
public:
    static constexpr const char* kCurrentLevel = "CurrentLevel";
    static constexpr const char* kUnlockedLevels = "UnlockedLevels";
    static constexpr const char* kLevelPoints = "LevelPoints";
    static constexpr const char* kRoboStrength = "RoboStrength";
    static constexpr const char* kStory = "Story";
    static constexpr const char* kIsFirstTime = "IsFirstTime";

    // The value under `key`, or `fallback` when it was never written.
    static int ReadInt(std::string_view key, int fallback = 0);
    // Stores `value` under `key`; the platform store makes it durable.
    static void WriteInt(std::string_view key, int value);
};

}  // namespace ms

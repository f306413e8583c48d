#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ms {

class GameSession;

// The run report: one JSON object describing how a run ended (see `mechshift --help`).
struct RunReport {
    std::string scene;
    int level = 0;  // 1-based; 0 outside GamePlay (written as null)
    std::string result = "none";
    int points = 0;
    int kills = 0;
    double playerHealth = 0;
    bool hasPlayerHealth = false;
    double gameSeconds = 0;
    long long frames = 0;
    double wallSeconds = 0;
    std::uint32_t seed = 1;
    // `--profile`: milliseconds per frame by subsystem, in order; absent when empty.
    std::vector<std::pair<std::string, double>> profile;
    // `--bot`: game seconds the autoplayer spent in each form, in order; absent when empty.
    std::vector<std::pair<std::string, double>> forms;

    // Reads what the game shows at the end of a run.
    static RunReport Collect(GameSession& session, long long frames, double wallSeconds);
    std::string ToJson() const;
    // "-" writes to standard output. False, with `why` the system's reason, when the report did not
    // reach its target whole (flush and close included).
    bool Write(const std::string& target, std::string& why) const;
};

}  // namespace ms

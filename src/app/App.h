#pragma once

#include <string>

#include "app/CommandLine.h"

namespace ms {

class GameSession;

// Wires the program: finds the data, starts a game session, runs the main loop or the scenarios.
class App {
public:
    explicit App(const Options& options) : options_(options) {}
    int Run();

private:
    int RunScenarios(const std::string& gameData);
    int RunHeadless(const std::string& gameData, bool fallback);
    // One line of what the player would see: time left, points, health, kills.
    static void PrintProgress(GameSession& session);

    Options options_;
};

}  // namespace ms

#pragma once

#include <memory>
#include <string>

#include "app/CommandLine.h"

namespace ms {

class FrameProfiler;
class GameSession;

// Wires the program: finds the data, starts a game session, runs the window's loop, the headless
// loop or the scenarios.
class App {
public:
    explicit App(const Options& options) : options_(options) {}
    int Run();

private:
    int RunScenarios(const std::string& gameData);
    int RunWindowed(const std::string& gameData);
    // `fallback`: a windowed start without a display; progress lines and a report on stdout.
    int RunHeadless(const std::string& gameData, bool fallback);
    std::unique_ptr<GameSession> MakeSession(const std::string& gameData, std::uint32_t seed, bool headless);
    // Loads the first scene; on error prints it and returns false (exit status 2).
    bool StartSession(GameSession& session, bool fallback);
    void Finish(GameSession& session, long long frames, double wallSeconds, bool reportToStdout,
                const FrameProfiler* profiler);
    // One line of what the player would see: time left, points, health, kills.
    static void PrintProgress(GameSession& session);

    Options options_;
};

}  // namespace ms
